### Dunmarrow: textos de la interfaz en español.
### El catálogo de referencia es el de pt-BR: los mismos ids, las mismas variables,
### las mismas secciones en el mismo orden.

## General

arquivos-n =
    { $n ->
        [one] { $n } archivo
       *[other] { $n } archivos
    }
voltar = Atrás
continuar = Continuar
cancelar = Cancelar
pausar = Pausar
abrir = Abrir
tentar-de-novo = Volver a intentarlo
so-leitura = solo lectura
passo = Paso { $n } de 7
particao = Partición { $n }
pasta-apagados = Eliminados
pasta-sem-pasta = Sin carpeta de origen
pasta-recuperados = Recuperados por Dunmarrow
pasta-conteudo = Encontrados por contenido
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = casi listo
eta-calculando = calculando…
eta-menos-minuto = menos de un minuto
eta-minutos = unos { $m } min
eta-horas = entre { $lo } y { $hi } horas
abrir-falhou = El escritorio no pudo abrir este elemento. Lo encontrarás en:

## Barra de título y pasos

tb-tema = Tema claro u oscuro
tb-idioma = Idioma
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Cerrar
trilho-titulo = Tu recuperación
etapa-disco = Disco
etapa-saude = Salud del disco
etapa-copia = Copia segura
etapa-analise = Análisis
etapa-arquivos = Archivos
etapa-salvar = Guardar
etapa-relatorio = Informe
trilho-defeito = Avería física
trilho-em-andamento = En curso
trilho-pausada = En pausa
trilho-parada = Detenida
trilho-encontrados =
    { $n ->
        [one] { $n } archivo encontrado
       *[other] { $n } archivos encontrados
    }
origem-disco = Disco de origen
origem-imagem = Imagen del disco
origem-dica = Dunmarrow solo lee de este origen. Nunca escribe nada en él.
modo = Modo
modo-guiado = Guiado
modo-tecnico = Técnico
versao-testes = Versión de pruebas

## Tipos de disco

tipo-cartao = Tarjeta de memoria
tipo-pendrive = Memoria USB
tipo-hd-externo = Disco externo
tipo-ssd = SSD interno
tipo-interno = Disco interno
bus-virtual = virtual

## Errores (uno por código del programa)

erro-access-denied = El sistema no permitió leer este disco. Cierra Dunmarrow y vuelve a abrirlo con permisos de administrador; el sistema te pedirá la contraseña.
erro-sem-pkexec = Este disco solo se puede leer con permisos de administrador, y la herramienta de contraseña del sistema que los pide (pkexec) no está instalada. Instala el paquete pkexec (policykit-1 en sistemas más antiguos) y vuelve a abrir Dunmarrow.
erro-device-lost = El disco dejó de responder. Revisa el cable, conecta el disco directamente al ordenador y vuelve a intentarlo.
erro-not-found = No encontramos el disco ni el archivo. Puede que se haya desconectado.
erro-destination-full = El disco de destino se quedó sin espacio. Libera espacio o elige otro lugar.
erro-destination-on-source = No podemos escribir en el disco que estamos rescatando. Elige otro disco.
erro-invalid = Este archivo no parece una imagen de disco válida.
erro-unreadable = No pudimos leer la estructura de esta partición.
erro-no-scan = El análisis se perdió. Vuelve atrás y analiza la imagen de nuevo.
erro-io = Algo salió mal al leer o escribir.
erro-access-denied-pasta = El sistema no permite que Dunmarrow escriba en esta carpeta. Elige otra carpeta, por ejemplo una dentro de tu carpeta personal.
erro-access-denied-imagem = El sistema no permitió leer esta imagen de disco. Elige una imagen que tu cuenta de usuario pueda leer, o cópiala antes a tu carpeta personal.

## 1. Disco

disco-titulo = ¿En qué disco están tus archivos?
disco-lead = Elige el disco, la tarjeta o la memoria USB de donde desaparecieron los archivos. Primero solo comprobaremos su salud; no se escribe nada en él.
disco-lista = Discos conectados
disco-procurando = Buscando discos…
disco-nenhum = No se encontró ningún disco. Conecta el disco, espera unos segundos y haz clic en “Actualizar la lista”.
disco-sem-admin = Dunmarrow no se está ejecutando con permisos de administrador, así que no puede leer los discos. Ciérralo y vuelve a abrirlo; el sistema te pedirá la contraseña.
disco-sem-pkexec = Dunmarrow no puede leer los discos: la herramienta de contraseña del sistema (pkexec) no está instalada, así que no puede pedir permisos de administrador. Instala el paquete pkexec (policykit-1 en sistemas más antiguos) y vuelve a abrir Dunmarrow.
disco-usados = { $tamanho } en uso
disco-sem-letra = sin montar
disco-sistema = Disco del sistema
disco-sistema-aviso = El sistema de este ordenador funciona desde este disco y sigue escribiendo en él, lo que puede sobrescribir archivos eliminados. Si los archivos son importantes, apaga el ordenador y rescata este disco desde otro ordenador.
disco-nao-achou = ¿No ves tu disco?
disco-atualizar = Actualizar la lista
disco-ja-tenho-imagem = Ya tengo una imagen del disco
disco-imagem-titulo = Abrir una imagen de disco
disco-imagem-filtro = Imágenes de disco
disco-selecione = Selecciona un disco para continuar
disco-so-leitura = Solo lectura: no se escribirá nada en este disco
disco-verificar = Comprobar el disco
promessa-leitura = Solo lectura
promessa-leitura-d = Nunca escribimos nada en el disco que estás rescatando.
promessa-ver = Mira antes de guardar
promessa-ver-d = Ves los archivos encontrados y eliges cuáles guardar.
promessa-pausar = Pausa cuando quieras
promessa-pausar-d = Puedes parar y seguir más tarde desde donde lo dejaste.

## 2. Salud del disco

saude-testando = Comprobando { $disco }
saude-testando-lead = Leemos pequeñas muestras repartidas por el disco para ver cómo responde. Tarda poco y no escribe nada.
saude-pontos = { $feitos } de { $total } puntos leídos
saude-so-leitura = Solo lectura: la prueba no escribe nada
saude-erro-titulo = No se pudo comprobar el disco
saude-resultado = Resultado de la comprobación
saude-semaforo-green = Luz verde: el disco lee bien
saude-semaforo-amber = Luz ámbar: el disco va lento
saude-semaforo-red = Luz roja: avería física
saude-chip-healthy = En buen estado
saude-chip-slow = Lento
saude-chip-failing = Avería física
saude-titulo-healthy = Este disco lee bien
saude-titulo-slow = Este disco lee despacio en algunas zonas
saude-titulo-failing = Este disco muestra señales de una avería física
saude-sumiu-titulo = El disco dejó de responder durante la prueba
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Todos los puntos se leyeron sin errores y a velocidad normal. Lo más probable es que los archivos se eliminaran o que el disco se formateara, y eso tiene buenas posibilidades de recuperación.
saude-texto-slow = Todos los puntos se leyeron, pero algunos tardaron mucho. Puede ser un desgaste incipiente. Copiaremos en modo de disco frágil, con más cuidado.
saude-texto-failing = Algunos puntos no se pudieron leer. Todavía se puede recuperar mucho, pero cada lectura desgasta un poco más el disco.
saude-sumiu = Suele pasar con un cable en mal estado, con un puerto USB que no da suficiente energía o con un disco averiado. Conecta el disco directamente al ordenador y vuelve a intentarlo.
saude-met-erros = Puntos con errores
saude-met-erros-h =
    { $n ->
        [one] de { $n } punto probado
       *[other] de { $n } puntos probados
    }
saude-met-lentas = Lecturas lentas
saude-met-lentas-h = más de 1,5 s por punto
saude-met-leitura = Velocidad de lectura
saude-met-leitura-h = media de las lecturas correctas
saude-met-tempo = Tiempo de copia
saude-met-tempo-h = estimación para copiar el disco entero
saude-detalhes = Detalles técnicos
saude-d-caminho = Dispositivo
saude-d-serie = Número de serie
saude-d-amostras = Muestras leídas
saude-d-mais-lenta = Lectura más lenta
saude-nota-copia = Antes de buscar los archivos, haremos una copia segura del disco entero. Después trabajamos solo con la copia, sin desgastar el original.
saude-o-que-fazer = Qué hacer ahora
saude-continuar = Continuar con la copia
saude-texto-smart-bad = Los puntos de prueba se leyeron, pero el propio disco registra daños. Todavía se puede recuperar mucho, pero cada lectura desgasta un poco más el disco.
saude-met-tempo-incerto = no se puede estimar: algunos puntos no se pudieron leer

## 2a. Registro de salud del propio disco (S.M.A.R.T.)

smart-titulo = Registro de salud del disco (S.M.A.R.T.)
smart-chip-good = Sin avisos
smart-chip-attention = Atención
smart-chip-bad = Daños registrados
smart-ok = El disco no registra ningún problema.
smart-horas = Tiempo encendido
smart-temp = Temperatura
smart-f-past-threshold = “{ $nome }” ha superado el límite de fallo que fija el fabricante.
smart-f-reallocated =
    { $n ->
        [one] { $n } sector defectuoso ya se ha sustituido por uno de reserva.
       *[other] { $n } sectores defectuosos ya se han sustituido por otros de reserva.
    }
smart-f-pending =
    { $n ->
        [one] { $n } sector no se pudo leer y está pendiente de sustitución.
       *[other] { $n } sectores no se pudieron leer y están pendientes de sustitución.
    }
smart-f-uncorrectable =
    { $n ->
        [one] El disco registró { $n } error de lectura que no pudo corregir.
       *[other] El disco registró { $n } errores de lectura que no pudo corregir.
    }
smart-f-cable =
    { $n ->
        [one] { $n } error de transferencia. Suele deberse al cable, al puerto USB o a la carcasa, no al disco.
       *[other] { $n } errores de transferencia. Suele deberse al cable, al puerto USB o a la carcasa, no al disco.
    }
smart-f-media-errors =
    { $n ->
        [one] El disco registró { $n } error de datos.
       *[other] El disco registró { $n } errores de datos.
    }
smart-f-nvme-critical = El disco emitió un aviso crítico de salud.
smart-f-spare-low = Los bloques de reserva del SSD están por debajo del mínimo ({ $n } %).
smart-f-worn = El SSD ha consumido el { $n } % de la vida útil que prevé su fabricante.
smart-f-hot = El disco está caliente ({ $n } °C). Si puedes, ponlo en un lugar más ventilado.
smart-indisponivel-not-supported = Este tipo de disco no tiene registro de salud. Es normal en memorias USB y tarjetas de memoria.
smart-indisponivel-bridge = La carcasa USB de este disco no transmite el registro de salud. La prueba de lectura de arriba sigue siendo válida.
smart-indisponivel-disabled = El registro de salud está desactivado en este disco, y no cambiamos ese ajuste.
smart-indisponivel-invalid = El disco respondió con un registro de salud que no es coherente, así que no lo usamos.
smart-indisponivel-access-denied = Para leer el registro de salud, Dunmarrow necesita permisos de administrador; el sistema pide la contraseña al abrir Dunmarrow.
smart-indisponivel-io = No pudimos leer el registro de salud de este disco.
smart-col-item = Elemento
smart-col-valor = Valor
smart-col-pior = Peor
smart-col-limite = Umbral
smart-col-bruto = Bruto

## 2b. Aviso de avería física y laboratorio

alerta-titulo = Este disco tiene una avería física
alerta-texto = La prueba no pudo leer { $erros } de { $total } puntos.
alerta-texto-smart = El propio disco registra: { $motivo }
alerta-risco = Cada nueva lectura puede agravar la avería. Si los archivos son importantes, lo más seguro es parar ahora y llevar el disco a un laboratorio de recuperación.
alerta-opcao-1 = Recomendado
alerta-opcao-2 = Otra opción
alerta-lab-titulo = Llevarlo a un laboratorio
alerta-lab-texto = Un laboratorio tiene equipos pensados para leer discos averiados y, si hace falta, abre el disco en una sala limpia. Es la mejor oportunidad de recuperarlo todo.
alerta-preco-tipico = Precio habitual
alerta-preco = De 300 a 2000 €
alerta-preco-nota = Depende de la avería y del disco. Pide presupuesto antes; muchos laboratorios no cobran si no recuperan nada.
alerta-lab-botao = Prepararlo para el laboratorio
alerta-sozinho-titulo = Intentarlo por tu cuenta
alerta-sozinho-texto = Copiamos el disco en modo de disco frágil: primero las zonas fáciles, después las difíciles, sin insistir. Funciona bien en muchos casos, pero puede agravar la avería.
alerta-consentimento = Entiendo que continuar puede empeorar el estado del disco y dificultar después el trabajo de un laboratorio.
alerta-continuar-fragil = Continuar en modo de disco frágil
alerta-registro = Tu decisión queda registrada en el informe, con fecha y hora.
alerta-nada-gravado = Hasta ahora no se ha escrito nada en el disco
lab-titulo = Cómo llevar el disco a un laboratorio
lab-lead = Estos pasos protegen lo que todavía se puede recuperar. El informe de diagnóstico ayuda al laboratorio a entender el caso.
lab-passo-1 = Desconecta el disco
lab-passo-1-d = Quítalo de forma segura y no lo vuelvas a conectar: cada vez que arranca, la avería puede empeorar.
lab-passo-2 = Guárdalo con cuidado
lab-passo-2-d = En una bolsa antiestática o envuelto en papel, lejos del calor, de los imanes y de los golpes.
lab-passo-3 = Guarda el informe de diagnóstico
lab-passo-3-d = Usa el botón de abajo y lleva el archivo junto con el disco, en una memoria USB o impreso.
lab-passo-4 = Pide presupuestos
lab-passo-4-d = Compara dos o tres laboratorios. No dejes que nadie abra el disco fuera de una sala limpia.
lab-perguntas = Preguntas para el laboratorio
lab-pergunta-1 = ¿Tienen sala limpia?
lab-pergunta-2 = ¿El presupuesto es gratuito?
lab-pergunta-3 = ¿Cobran si no recuperan nada?
lab-pergunta-4 = ¿Cómo y cuándo recibo los archivos?
lab-salvar = Guardar el informe de diagnóstico
lab-salvar-titulo = Dónde guardar el informe de diagnóstico
lab-arquivo = Diagnóstico Dunmarrow
lab-salvo = Informe guardado:

## 3. Copia segura

destino-titulo = ¿Dónde guardamos la copia del disco?
destino-lead = Copiaremos el disco entero ({ $tamanho }) en un archivo de imagen en otro disco. Después buscamos tus archivos en esa copia, sin desgastar el original.
destino-livres = { $tamanho } libres
destino-sem-espaco = espacio insuficiente
destino-no-disco = Está en el disco que se está rescatando
destino-sem-acesso = El sistema no permite escribir aquí
destino-removivel = extraíble
destino-outra-pasta = Elegir otra carpeta…
destino-escolher = Elige dónde guardar la copia del disco
destino-de = Origen
destino-para = Destino
destino-continuar = Aquí ya hay una copia parcial de este disco ({ $pct } copiado). Seguiremos desde donde se quedó.
destino-ja-completa = Aquí ya hay una copia completa de este disco. Se usará sin volver a copiarlo todo.
destino-continua-aqui = continúa la copia que ya está aquí, faltan { $tamanho }
destino-fragil = Modo de disco frágil: copiamos primero las zonas fáciles y dejamos las difíciles para el final, sin insistir en ellas.
destino-botao = Empezar la copia
destino-botao-continuar = Continuar la copia
copia-modo-fragil = Modo de disco frágil
copia-fase-1 = Copiando el disco
copia-fase-2 = Volviendo a las zonas con problemas
copia-fase-3 = Leyendo sector a sector
copia-lead-1 = Primero copiamos todo lo que se lee con facilidad. Las zonas con problemas quedan para después.
copia-lead-2 = Ahora volvemos a los bordes de las zonas con problemas para aprovechar lo que todavía se puede leer.
copia-lead-3 = Por último, leemos sector a sector lo que quedó entre los fallos, para salvar cada trozo que aún responde.
copia-etapa-1 = Copia rápida
copia-etapa-2 = Bordes de los fallos
copia-etapa-3 = Sector a sector
copia-etapa-3-fragil = no se hace en modo de disco frágil
copia-pausada = Copia en pausa
copia-sumiu-titulo = El disco dejó de responder
copia-cheio-titulo = El destino se quedó sin espacio
copia-copiado = Copiado
copia-de = de { $tamanho }
copia-restante = Tiempo restante
copia-ultima = Última lectura
copia-agora = ahora
copia-problema = Con problemas
copia-areas =
    { $n ->
        [one] { $n } zona
       *[other] { $n } zonas
    }
copia-enquanto = Mientras se copia
copia-dica-1 = Deja el ordenador encendido y evita que entre en suspensión.
copia-dica-2 = No toques el cable ni el disco. Si el disco se desconecta, la copia sigue desde donde se quedó.
copia-dica-3 = Puede tardar horas. No hace falta que estés mirando: el progreso se va guardando.
copia-erros-leitura = errores de lectura
copia-sumiu = El disco dejó de responder. Lo que ya se copió está a salvo. Revisa el cable, conecta el disco directamente al ordenador y haz clic en Continuar.
copia-cheio = El disco de destino se quedó sin espacio. Lo que ya se copió está a salvo. Libera espacio en él y haz clic en Continuar.
copia-cheio-ainda = El disco de destino sigue sin espacio, así que la copia no pudo seguir. Libera más espacio en él y haz clic en Continuar, o vuelve atrás y elige otro lugar.
copia-parar-lab = Parar y llevarlo a un laboratorio
copia-continua-depois = La copia sigue desde donde se quedó.
mapa-titulo = Mapa del disco
mapa-escala = cada cuadro ≈ { $tamanho }
mapa-passe-mouse = Pasa el puntero por el mapa para ver los detalles
mapa-bloco = Bloque { $n } · de { $de } a { $ate } · { $estado }
mapa-ok = Copiado
mapa-skip = Con problemas, lo intentaremos de nuevo
mapa-bad = No se pudo leer
mapa-unread = Sin leer todavía
mapa-lendo = Leyendo ahora

## 4. Análisis

analise-titulo = Buscando tus archivos
analise-titulo-copia = Copia terminada. Buscando tus archivos
analise-pronto =
    { $n ->
        [one] Hemos encontrado { $n } archivo
       *[other] Hemos encontrado { $n } archivos
    }
analise-vazio-titulo = No hemos encontrado archivos
analise-erro-titulo = El análisis no pudo terminar
analise-lead-copia = Hemos copiado el { $pct } del disco. Ahora buscamos los archivos en la copia, sin tocar el disco original.
analise-lead-imagem = Estamos leyendo la imagen del disco para reconstruir carpetas y nombres. No se escribe nada en ella.
analise-etapa-1 = Leyendo la estructura del disco
analise-etapa-2 = Reconstruyendo carpetas y nombres
analise-etapa-3 = Comprobando cada archivo con el mapa de la copia
analise-particoes =
    { $n ->
        [one] { $n } partición ({ $fs })
       *[other] { $n } particiones ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] { $n } carpeta
       *[other] { $n } carpetas
    }
analise-conferidos =
    { $n ->
        [one] { $n } archivo comprobado
       *[other] { $n } archivos comprobados
    }
analise-sem-mapa = sin mapa de copia
analise-danificados =
    { $n ->
        [one] { $n } archivo tiene partes en zonas del disco que no se pudieron leer. Está marcado en la lista.
       *[other] { $n } archivos tienen partes en zonas del disco que no se pudieron leer. Están marcados en la lista.
    }
analise-incompletos =
    { $n ->
        [one] { $n } archivo o carpeta solo se pudo leer en parte: puede que falte parte de su contenido en la lista o en los archivos guardados. Se muestra todo lo que se pudo leer.
       *[other] { $n } archivos o carpetas solo se pudieron leer en parte: puede que falte parte de su contenido en la lista o en los archivos guardados. Se muestra todo lo que se pudo leer.
    }
analise-pastas-incompletas = Algunas carpetas no se pudieron leer enteras, así que pueden faltar archivos suyos en la lista. La búsqueda profunda aún puede encontrar fotos, vídeos y documentos por su contenido.
analise-apagados =
    { $n ->
        [one] También hemos encontrado { $n } archivo eliminado. Está en la carpeta “{ $pasta }” y empieza sin seleccionar, porque los archivos eliminados muchas veces ya se han sobrescrito.
       *[other] También hemos encontrado { $n } archivos eliminados. Están en la carpeta “{ $pasta }” y empiezan sin seleccionar, porque muchas veces ya se han sobrescrito.
    }
analise-nao-suportadas =
    { $n ->
        [one] { $n } partición usa un formato que todavía no podemos leer ({ $fs }).
       *[other] { $n } particiones usan formatos que todavía no podemos leer ({ $fs }).
    }
fs-desconhecido = formato no reconocido
analise-formato-outro = Este disco usa un formato que no podemos leer ({ $fs }): un disco de Linux o de Mac, por ejemplo. Lo más probable es que sus archivos estén intactos, y la búsqueda profunda aún puede encontrar fotos y documentos por su contenido.
analise-nao-abertas =
    { $n ->
        [one] No se pudo leer { $n } partición ({ $fs }): puede que su estructura esté dañada.
       *[other] No se pudieron leer { $n } particiones ({ $fs }): puede que su estructura esté dañada.
    }
analise-vazio = No se encontró la estructura del disco: puede que se haya formateado o que esté muy dañado. La búsqueda profunda busca fotos, vídeos y documentos por su contenido, sin depender de la estructura.
analise-poucos-minutos = Esto suele tardar unos minutos.
analise-original-livre = El disco original ya no hace falta: a partir de aquí todo se hace con la copia.
analise-ver = Ver los archivos
analise-vazio-volume = Encontramos la estructura del disco, pero no contiene ningún archivo, ni siquiera uno eliminado: puede que el disco se haya formateado. La búsqueda profunda busca fotos, vídeos y documentos por su contenido, sin depender de la estructura.
analise-titulo-profunda = Búsqueda profunda en curso
analise-lead-profunda = Estamos recorriendo la copia entera en busca de fotos, vídeos y documentos por su contenido. Los archivos encontrados así no conservan su nombre original.
analise-etapa-4 = Buscando archivos por su contenido
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } encontrado
       *[other] { $pct } · { $n } encontrados
    }
analise-profunda-oferta = ¿Quieres buscar más? La búsqueda profunda encuentra fotos, vídeos y documentos por su contenido, incluso sin la estructura del disco. Puede tardar bastante.
analise-profunda-botao = Hacer una búsqueda profunda
analise-profunda-parar = Parar la búsqueda profunda
analise-profunda-demora = La búsqueda profunda puede tardar horas. Puedes pararla cuando quieras y quedarte con lo encontrado.
analise-profunda-achou =
    { $n ->
        [one] La búsqueda profunda encontró { $n } archivo por su contenido. Está en la carpeta “{ $pasta }” con un nombre numerado, porque su nombre original se perdió.
       *[other] La búsqueda profunda encontró { $n } archivos por su contenido. Están en la carpeta “{ $pasta }” con nombres numerados, porque sus nombres originales se perdieron.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] La búsqueda profunda encontró { $n } archivo por su contenido. Está en la carpeta “{ $pasta }” con un nombre numerado, porque su nombre original se guarda en un formato que no podemos leer.
       *[other] La búsqueda profunda encontró { $n } archivos por su contenido. Están en la carpeta “{ $pasta }” con nombres numerados, porque sus nombres originales se guardan en un formato que no podemos leer.
    }
analise-profunda-nada = La búsqueda profunda no encontró más archivos.
analise-profunda-parada = La búsqueda profunda se detuvo al { $pct } del disco. Mostramos lo que se encontró hasta ese punto.
analise-profunda-vazio = Ni siquiera la búsqueda profunda encontró archivos. Puede que el disco se haya sobrescrito o que esté cifrado (con BitLocker o LUKS, por ejemplo). Conserva la copia y, si los archivos son importantes, consulta a un laboratorio de recuperación.
tipo-todos = Todos
tipo-photo = Fotos
tipo-video = Vídeos
tipo-document = Documentos
tipo-other = Otros
analise-particoes-nenhuma = sin estructura legible

## 5. Archivos

arquivos-titulo =
    { $n ->
        [one] { $n } archivo encontrado
       *[other] { $n } archivos encontrados
    }
arquivos-chip = Solo vista previa: nada cambia en el disco
arquivos-pastas = Carpetas
arquivos-buscar = Buscar por nombre
arquivos-busca-nada = No hay nada en esta carpeta cuyo nombre contenga “{ $busca }”.
arquivos-buscar-tudo = Buscar en todo el disco
arquivos-grade = Ver en cuadrícula
arquivos-lista = Ver en lista
arquivos-na-pasta =
    { $n ->
        [one] { $n } archivo en esta carpeta
       *[other] { $n } archivos en esta carpeta
    }
arquivos-resultados =
    { $n ->
        [one] { $n } resultado
       *[other] { $n } resultados
    }
arquivos-marcar-tudo = Seleccionar todo
arquivos-desmarcar-tudo = Quitar la selección
arquivos-marcar-pasta = Seleccionar la carpeta “{ $nome }”
arquivos-mais =
    { $n ->
        [one] Mostrar más (queda { $n })
       *[other] Mostrar más (quedan { $n })
    }
arquivos-selecionados =
    { $n ->
        [one] archivo seleccionado
       *[other] archivos seleccionados
    }
arquivos-resumo = Intactos: { $integros } · con fallos: { $problemas }
arquivos-resumo-sem-mapa = Sin mapa de copia no podemos saber si cada archivo está completo.
arquivos-salvar = Guardar los seleccionados
col-nome = Nombre
col-pasta = Carpeta
col-tamanho = Tamaño
col-situacao = Estado
col-data = Modificado
estado-intact = Intacto
estado-damaged = Dañado
estado-partial = Parcial
estado-unchecked = Sin comprobar
estado-intact-dica = Todos los datos de este archivo se copiaron del disco.
estado-damaged-dica = Una parte de este archivo estaba en una zona del disco que no se pudo leer. Se guardará con esa parte en blanco.
estado-partial-dica = El disco solo indica dónde empieza este archivo. Se guardará hasta donde sea posible.
estado-unchecked-dica = La imagen no tiene mapa de copia, así que no podemos saber si este archivo está completo.

## 6. Guardar

salvar-titulo = ¿Dónde guardamos los archivos?
salvar-lead =
    { $n ->
        [one] Vas a guardar { $n } archivo ({ $tamanho }). Elige un lugar en otro disco, nunca en el disco que se está rescatando.
       *[other] Vas a guardar { $n } archivos ({ $tamanho }). Elige un lugar en otro disco, nunca en el disco que se está rescatando.
    }
salvar-escolher = Elige dónde guardar los archivos
salvar-destino = Los archivos se guardan en
salvar-outro-disco = En otro disco
salvar-botao = Guardar los archivos
salvando-titulo = Guardando tus archivos
salvando-pausado = Guardado en pausa
salvando-cheio-titulo = El destino se quedó sin espacio
salvando-lead = Cada archivo elegido se copia al destino. No se escribe nada en el disco de origen.
salvando-arquivos = Archivos
salvando-dados = Datos
salvando-de = { $feitos } de { $total }
salvando-cheio = El destino se quedó sin espacio. Los archivos ya guardados siguen ahí. Libera espacio y haz clic en Continuar, o vuelve atrás y elige otro lugar.
salvando-nota = Puedes pausar cuando quieras: al continuar, los archivos ya guardados no se vuelven a copiar.

## 7. Informe

rel-pronto = ¡Listo! Tus archivos están guardados
rel-onde =
    { $n ->
        [one] { $n } archivo está en { $pasta }
       *[other] { $n } archivos están en { $pasta }
    }
rel-salvos = Archivos guardados
rel-ja-salvos = ya guardados: { $n }
rel-com-falhas = Con fallos
rel-com-falhas-h = dañados, parciales o sin escribir
rel-disco-lido = Disco leído
rel-ilegiveis = { $tamanho } ilegibles
rel-de-imagem = a partir de una imagen
rel-duracao = Duración
rel-titulo = Informe de recuperación
rel-saude-titulo = Informe de diagnóstico del disco
rel-arquivo = Informe Dunmarrow
rel-data = Fecha
rel-disco = Disco
rel-saude = Salud
rel-smart = Registro S.M.A.R.T.
rel-modo = Modo de acceso
rel-consentimento = Consentimiento del riesgo
rel-copia = Copia segura
rel-imagem = Imagen
rel-arquivos-salvos = Archivos guardados
rel-profunda = Búsqueda profunda
rel-profunda-valor =
    { $n ->
        [one] { $n } archivo encontrado por su contenido ({ $pct } del disco)
       *[other] { $n } archivos encontrados por su contenido ({ $pct } del disco)
    }
rel-destino = Destino
rel-verificacao = Verificación
rel-verificacao-mapa = cada archivo comprobado con el mapa de la copia
rel-verificacao-sem-mapa = imagen sin mapa de copia
rel-relatorio = Informe
rel-falharam =
    { $n ->
        [one] No se pudo escribir { $n } archivo.
       *[other] No se pudieron escribir { $n } archivos.
    }
rel-nao-use = Deja de usar el disco “{ $disco }”. Tiene una avería física que puede empeorar con cada uso. Guárdalo: un laboratorio todavía podría recuperar lo que falta.
rel-imagem-guardada = La imagen del disco sigue en { $caminho }. Consérvala hasta revisar los archivos guardados: con ella puedes volver a intentarlo sin tocar el disco.
rel-outro-disco = Recuperar otro disco
rel-abrir-pasta = Abrir la carpeta
rel-salvos-com-falhas =
    { $n ->
        [one] { $n } archivo se guardó con fallos: parte de él no se pudo leer, así que puede abrirse con partes en blanco o incompleto.
       *[other] { $n } archivos se guardaron con fallos: partes de ellos no se pudieron leer, así que pueden abrirse con partes en blanco o incompletos.
    }
rel-pastas-incompletas = Carpetas que no se pudieron leer enteras (pueden faltar archivos suyos)
rel-e-mais =
    { $n ->
        [one] … y { $n } archivo más
       *[other] … y { $n } archivos más
    }
rel-com-falhas-onde = listados en “{ $nome }”
rel-e-mais-relatorio =
    { $n ->
        [one] … y { $n } archivo más en el informe
       *[other] … y { $n } archivos más en el informe
    }

## Versión

lic-versao = Versión { $versao }
