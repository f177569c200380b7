### Dunmarrow: textos da interface em português do Brasil.
### Este é o catálogo de referência. Todo id deste arquivo deve existir
### nos demais idiomas, com as mesmas variáveis, na mesma ordem de seções.
### Mensagens que dependem de uma contagem escolhem a variante por $n.

## Geral

arquivos-n =
    { $n ->
        [0] { $n } arquivos
        [one] { $n } arquivo
       *[other] { $n } arquivos
    }
voltar = Voltar
continuar = Continuar
cancelar = Cancelar
pausar = Pausar
abrir = Abrir
tentar-de-novo = Tentar de novo
so-leitura = somente leitura
passo = Passo { $n } de 7
particao = Partição { $n }
pasta-apagados = Apagados
pasta-sem-pasta = Sem pasta de origem
pasta-recuperados = Recuperados pelo Dunmarrow
pasta-conteudo = Encontrados pelo conteúdo
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = quase lá
eta-calculando = calculando…
eta-menos-minuto = menos de um minuto
eta-minutos = cerca de { $m } min
eta-horas = entre { $lo } e { $hi } horas
abrir-falhou = O sistema não conseguiu abrir este item. Você o encontra em:

## Barra de título e trilho de etapas

tb-tema = Tema claro ou escuro
tb-idioma = Idioma
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Fechar
trilho-titulo = Sua recuperação
etapa-disco = Disco
etapa-saude = Saúde do disco
etapa-copia = Cópia segura
etapa-analise = Análise
etapa-arquivos = Arquivos
etapa-salvar = Salvar
etapa-relatorio = Relatório
trilho-defeito = Defeito físico
trilho-em-andamento = Em andamento
trilho-pausada = Pausada
trilho-parada = Interrompida
trilho-encontrados =
    { $n ->
        [0] Nenhum arquivo encontrado
        [one] { $n } arquivo encontrado
       *[other] { $n } arquivos encontrados
    }
origem-disco = Disco de origem
origem-imagem = Imagem do disco
origem-dica = O Dunmarrow só lê desta origem. Nada é gravado nela.
modo = Modo
modo-guiado = Guiado
modo-tecnico = Técnico
versao-testes = Versão de testes

## Tipos de disco

tipo-cartao = Cartão de memória
tipo-pendrive = Pen drive
tipo-hd-externo = HD externo
tipo-ssd = SSD interno
tipo-interno = Disco interno
bus-virtual = virtual

## Erros (um por código do programa)

erro-access-denied = O sistema não permitiu a leitura deste disco. Feche o Dunmarrow e abra-o de novo com permissão de administrador; o sistema vai pedir a sua senha.
erro-sem-pkexec = Este disco só pode ser lido com permissão de administrador, e a ferramenta de senha do sistema que a pede (pkexec) não está instalada. Instale o pacote pkexec (policykit-1 em sistemas mais antigos) e abra o Dunmarrow de novo.
erro-device-lost = O disco parou de responder. Confira o cabo, ligue o disco direto no computador e tente de novo.
erro-not-found = Não encontramos o disco ou o arquivo. Ele pode ter sido desconectado.
erro-destination-full = O disco de destino ficou sem espaço. Libere espaço ou escolha outro lugar.
erro-destination-on-source = Não podemos gravar no disco que estamos resgatando. Escolha outro disco.
erro-invalid = Este arquivo não parece ser uma imagem de disco válida.
erro-unreadable = Não conseguimos ler a estrutura desta partição.
erro-no-scan = A análise se perdeu. Volte e analise a imagem de novo.
erro-io = Algo deu errado durante uma leitura ou gravação.
erro-access-denied-pasta = O sistema não permite que o Dunmarrow grave nesta pasta. Escolha outra pasta, por exemplo uma dentro da sua pasta pessoal.
erro-access-denied-imagem = O sistema não permitiu a leitura desta imagem de disco. Escolha uma imagem que a sua conta de usuário possa ler, ou copie-a antes para a sua pasta pessoal.

## 1. Disco

disco-titulo = Em qual disco estão os seus arquivos?
disco-lead = Escolha o disco, cartão ou pen drive de onde os arquivos sumiram. Primeiro vamos só verificar a saúde dele; nada é gravado nele.
disco-lista = Discos conectados
disco-procurando = Procurando discos…
disco-nenhum = Nenhum disco encontrado. Conecte o disco, espere alguns segundos e clique em “Atualizar a lista”.
disco-sem-admin = O Dunmarrow não está rodando com permissão de administrador e por isso não consegue ler os discos. Feche-o e abra de novo; o sistema vai pedir a sua senha.
disco-sem-pkexec = O Dunmarrow não consegue ler os discos: a ferramenta de senha do sistema (pkexec) não está instalada, por isso ele não pode pedir permissão de administrador. Instale o pacote pkexec (policykit-1 em sistemas mais antigos) e abra o Dunmarrow de novo.
disco-usados = { $tamanho } em uso
disco-sem-letra = não montado
disco-sistema = Disco do sistema
disco-sistema-aviso = O sistema deste computador está rodando neste disco e continua gravando nele, o que pode sobrescrever arquivos apagados. Se os arquivos forem importantes, desligue o computador e resgate este disco a partir de outro computador.
disco-nao-achou = Não encontrou o seu disco?
disco-atualizar = Atualizar a lista
disco-ja-tenho-imagem = Já tenho uma imagem do disco
disco-imagem-titulo = Abrir uma imagem de disco
disco-imagem-filtro = Imagens de disco
disco-selecione = Selecione um disco para continuar
disco-so-leitura = Somente leitura: nada será gravado neste disco
disco-verificar = Verificar o disco
promessa-leitura = Somente leitura
promessa-leitura-d = Nunca gravamos nada no disco que você está resgatando.
promessa-ver = Veja antes de salvar
promessa-ver-d = Você vê os arquivos encontrados e escolhe quais salvar.
promessa-pausar = Pause quando quiser
promessa-pausar-d = Você pode parar e continuar depois, de onde parou.

## 2. Saúde do disco

saude-testando = Verificando { $disco }
saude-testando-lead = Lemos pequenos trechos espalhados pelo disco para ver como ele responde. Isso leva pouco tempo e não grava nada.
saude-pontos = { $feitos } de { $total } pontos lidos
saude-so-leitura = Somente leitura: o teste não grava nada
saude-erro-titulo = Não foi possível verificar o disco
saude-resultado = Resultado da verificação
saude-semaforo-green = Luz verde: o disco está lendo bem
saude-semaforo-amber = Luz amarela: o disco está lento
saude-semaforo-red = Luz vermelha: defeito físico
saude-chip-healthy = Saudável
saude-chip-slow = Lento
saude-chip-failing = Defeito físico
saude-titulo-healthy = Este disco está lendo bem
saude-titulo-slow = Este disco está lendo devagar em alguns pontos
saude-titulo-failing = Este disco mostra sinais de defeito físico
saude-sumiu-titulo = O disco parou de responder durante o teste
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Todos os pontos foram lidos sem erros e em velocidade normal. Os arquivos provavelmente foram apagados ou o disco foi formatado, e isso tem boas chances de recuperação.
saude-texto-slow = Todos os pontos foram lidos, mas alguns demoraram muito. Pode ser um desgaste inicial. Vamos copiar no modo de disco frágil, com cuidado extra.
saude-texto-failing = Alguns pontos não puderam ser lidos. Ainda dá para recuperar muita coisa, mas cada leitura desgasta o disco um pouco mais.
saude-sumiu = Isso costuma acontecer com um cabo ruim, falta de energia na porta USB ou um disco com defeito. Ligue o disco direto no computador e tente de novo.
saude-met-erros = Pontos com erro
saude-met-erros-h =
    { $n ->
        [0] de { $n } pontos testados
        [one] de { $n } ponto testado
       *[other] de { $n } pontos testados
    }
saude-met-lentas = Leituras lentas
saude-met-lentas-h = acima de 1,5 s por ponto
saude-met-leitura = Velocidade de leitura
saude-met-leitura-h = média das leituras que deram certo
saude-met-tempo = Tempo de cópia
saude-met-tempo-h = estimativa para copiar o disco inteiro
saude-detalhes = Detalhes técnicos
saude-d-caminho = Dispositivo
saude-d-serie = Número de série
saude-d-amostras = Amostras lidas
saude-d-mais-lenta = Leitura mais lenta
saude-nota-copia = Antes de procurar os arquivos, vamos fazer uma cópia segura do disco inteiro. Depois trabalhamos só com a cópia, sem desgastar o original.
saude-o-que-fazer = O que fazer agora
saude-continuar = Continuar para a cópia
saude-texto-smart-bad = Os pontos de teste foram lidos, mas o próprio disco registra danos. Ainda dá para recuperar muita coisa, mas cada leitura desgasta o disco um pouco mais.
saude-met-tempo-incerto = impossível estimar: alguns pontos não puderam ser lidos

## 2a. Registro de saúde do próprio disco (S.M.A.R.T.)

smart-titulo = Registro de saúde do disco (S.M.A.R.T.)
smart-chip-good = Sem avisos
smart-chip-attention = Atenção
smart-chip-bad = Danos registrados
smart-ok = O disco não registra nenhum problema.
smart-horas = Tempo ligado
smart-temp = Temperatura
smart-f-past-threshold = “{ $nome }” passou do limite de falha definido pelo fabricante.
smart-f-reallocated =
    { $n ->
        [0] Nenhum setor com defeito foi substituído.
        [one] { $n } setor com defeito já foi substituído por um setor reserva.
       *[other] { $n } setores com defeito já foram substituídos por setores reserva.
    }
smart-f-pending =
    { $n ->
        [0] Nenhum setor aguarda substituição.
        [one] { $n } setor não pôde ser lido e aguarda substituição.
       *[other] { $n } setores não puderam ser lidos e aguardam substituição.
    }
smart-f-uncorrectable =
    { $n ->
        [0] O disco não registrou nenhum erro de leitura que não tenha conseguido corrigir.
        [one] O disco registrou { $n } erro de leitura que não conseguiu corrigir.
       *[other] O disco registrou { $n } erros de leitura que não conseguiu corrigir.
    }
smart-f-cable =
    { $n ->
        [0] Nenhum erro de transferência.
        [one] { $n } erro de transferência. Isso costuma vir do cabo, da porta USB ou do gabinete, não do disco.
       *[other] { $n } erros de transferência. Isso costuma vir do cabo, da porta USB ou do gabinete, não do disco.
    }
smart-f-media-errors =
    { $n ->
        [0] O disco não registrou nenhum erro de dados.
        [one] O disco registrou { $n } erro de dados.
       *[other] O disco registrou { $n } erros de dados.
    }
smart-f-nvme-critical = O disco emitiu um alerta crítico de saúde.
smart-f-spare-low = Os blocos reserva do SSD estão abaixo do mínimo ({ $n }%).
smart-f-worn = O SSD já usou { $n }% da vida útil prevista pelo fabricante.
smart-f-hot = O disco está quente ({ $n } °C). Se puder, coloque-o num lugar mais ventilado.
smart-indisponivel-not-supported = Este tipo de disco não tem registro de saúde. Isso é normal em pen drives e cartões de memória.
smart-indisponivel-bridge = O gabinete USB deste disco não repassa o registro de saúde. O teste de leitura acima continua valendo.
smart-indisponivel-disabled = O registro de saúde está desligado neste disco, e nós não mudamos essa configuração.
smart-indisponivel-invalid = O disco respondeu com um registro de saúde que não confere, então não o usamos.
smart-indisponivel-access-denied = Para ler o registro de saúde, o Dunmarrow precisa de permissão de administrador; o sistema pede a sua senha quando o Dunmarrow abre.
smart-indisponivel-io = Não conseguimos ler o registro de saúde deste disco.
smart-col-item = Item
smart-col-valor = Valor
smart-col-pior = Pior
smart-col-limite = Limite
smart-col-bruto = Bruto

## 2b. Alerta de defeito físico e laboratório

alerta-titulo = Este disco tem um defeito físico
alerta-texto = O teste não conseguiu ler { $erros } de { $total } pontos.
alerta-texto-smart = O próprio disco registra: { $motivo }
alerta-risco = Cada nova leitura pode agravar o defeito. Se os arquivos forem importantes, o mais seguro é parar agora e levar o disco a um laboratório de recuperação.
alerta-opcao-1 = Recomendado
alerta-opcao-2 = Outra opção
alerta-lab-titulo = Levar a um laboratório
alerta-lab-texto = Um laboratório tem equipamento feito para ler discos com defeito e, se for preciso, abre o disco em sala limpa. É a maior chance de recuperar tudo.
alerta-preco-tipico = Preço típico
alerta-preco = R$ 1.000 a R$ 5.000
alerta-preco-nota = Depende do defeito e do disco. Peça um orçamento antes; muitos laboratórios não cobram se não recuperarem nada.
alerta-lab-botao = Preparar para o laboratório
alerta-sozinho-titulo = Tentar por conta própria
alerta-sozinho-texto = Copiamos o disco no modo de disco frágil: primeiro as áreas fáceis, depois as difíceis, sem insistir. Isso funciona bem em muitos casos, mas pode agravar o defeito.
alerta-consentimento = Entendo que continuar pode piorar o estado do disco e dificultar o trabalho de um laboratório depois.
alerta-continuar-fragil = Continuar no modo de disco frágil
alerta-registro = A sua escolha fica registrada no relatório, com data e hora.
alerta-nada-gravado = Até agora nada foi gravado no disco
lab-titulo = Como levar o disco a um laboratório
lab-lead = Estes passos protegem o que ainda pode ser recuperado. O relatório de diagnóstico ajuda o laboratório a entender o caso.
lab-passo-1 = Desconecte o disco
lab-passo-1-d = Remova o disco com segurança e não volte a ligá-lo: cada vez que ele liga, o defeito pode piorar.
lab-passo-2 = Guarde-o com cuidado
lab-passo-2-d = Numa embalagem antiestática ou envolvido em papel, longe de calor, ímãs e pancadas.
lab-passo-3 = Salve o relatório de diagnóstico
lab-passo-3-d = Use o botão abaixo e leve o arquivo junto com o disco, num pen drive ou impresso.
lab-passo-4 = Peça orçamentos
lab-passo-4-d = Compare dois ou três laboratórios. Não deixe ninguém abrir o disco fora de uma sala limpa.
lab-perguntas = Perguntas para fazer ao laboratório
lab-pergunta-1 = Vocês têm sala limpa?
lab-pergunta-2 = O orçamento é gratuito?
lab-pergunta-3 = Vocês cobram se não recuperarem nada?
lab-pergunta-4 = Como e quando recebo os arquivos?
lab-salvar = Salvar relatório de diagnóstico
lab-salvar-titulo = Onde salvar o relatório de diagnóstico
lab-arquivo = Diagnóstico Dunmarrow
lab-salvo = Relatório salvo:

## 3. Cópia segura

destino-titulo = Onde guardar a cópia do disco?
destino-lead = Vamos copiar o disco inteiro ({ $tamanho }) para um arquivo de imagem em outro disco. Depois procuramos os arquivos nessa cópia, sem desgastar o original.
destino-livres = { $tamanho } livres
destino-sem-espaco = espaço insuficiente
destino-no-disco = Fica no disco que está sendo resgatado
destino-sem-acesso = O sistema não permite gravar aqui
destino-removivel = removível
destino-outra-pasta = Escolher outra pasta…
destino-escolher = Escolha onde guardar a cópia do disco
destino-de = De
destino-para = Para
destino-continuar = Já existe aqui uma cópia parcial deste disco ({ $pct } copiados). Vamos continuar de onde ela parou.
destino-ja-completa = Já existe aqui uma cópia completa deste disco. Ela será usada sem copiar tudo de novo.
destino-continua-aqui = continua a cópia que já está aqui, faltam { $tamanho }
destino-fragil = Modo de disco frágil: copiamos primeiro as áreas fáceis e deixamos as difíceis para o fim, sem insistir nelas.
destino-botao = Começar a cópia
destino-botao-continuar = Continuar a cópia
copia-modo-fragil = Modo de disco frágil
copia-fase-1 = Copiando o disco
copia-fase-2 = Voltando às áreas com problema
copia-fase-3 = Lendo setor por setor
copia-lead-1 = Primeiro copiamos tudo o que pode ser lido com facilidade. As áreas com problema ficam para depois.
copia-lead-2 = Agora voltamos às bordas das áreas com problema para aproveitar o que ainda pode ser lido.
copia-lead-3 = Por último, lemos setor por setor o que ficou entre as falhas, para salvar cada pedaço que ainda responde.
copia-etapa-1 = Cópia rápida
copia-etapa-2 = Bordas das falhas
copia-etapa-3 = Setor por setor
copia-etapa-3-fragil = não é feita no modo de disco frágil
copia-pausada = Cópia pausada
copia-sumiu-titulo = O disco parou de responder
copia-cheio-titulo = O destino ficou sem espaço
copia-copiado = Copiado
copia-de = de { $tamanho }
copia-restante = Tempo restante
copia-ultima = Última leitura
copia-agora = agora
copia-problema = Com problema
copia-areas =
    { $n ->
        [0] { $n } áreas
        [one] { $n } área
       *[other] { $n } áreas
    }
copia-enquanto = Durante a cópia
copia-dica-1 = Deixe o computador ligado e não deixe que ele entre em suspensão.
copia-dica-2 = Não mexa no cabo nem no disco. Se o disco se desconectar, a cópia continua de onde parou.
copia-dica-3 = Pode levar horas. Não precisa ficar olhando: o progresso vai sendo salvo.
copia-erros-leitura = erros de leitura
copia-sumiu = O disco parou de responder. O que já foi copiado está guardado. Confira o cabo, ligue o disco direto no computador e clique em Continuar.
copia-cheio = O disco de destino ficou sem espaço. O que já foi copiado está guardado. Libere espaço nele e clique em Continuar.
copia-cheio-ainda = O disco de destino continua sem espaço, por isso a cópia não pôde seguir. Libere mais espaço nele e clique em Continuar, ou volte e escolha outro lugar.
copia-parar-lab = Parar e levar a um laboratório
copia-continua-depois = A cópia continua de onde parou.
mapa-titulo = Mapa do disco
mapa-escala = cada quadrado ≈ { $tamanho }
mapa-passe-mouse = Passe o mouse sobre o mapa para ver os detalhes
mapa-bloco = Bloco { $n } · { $de } a { $ate } · { $estado }
mapa-ok = Copiado
mapa-skip = Com problema, vamos tentar de novo
mapa-bad = Não pôde ser lido
mapa-unread = Ainda não lido
mapa-lendo = Lendo agora

## 4. Análise

analise-titulo = Procurando os seus arquivos
analise-titulo-copia = Cópia pronta. Procurando os seus arquivos
analise-pronto =
    { $n ->
        [0] Não encontramos nenhum arquivo
        [one] Encontramos { $n } arquivo
       *[other] Encontramos { $n } arquivos
    }
analise-vazio-titulo = Não encontramos arquivos
analise-erro-titulo = A análise não pôde terminar
analise-lead-copia = Copiamos { $pct } do disco. Agora procuramos os arquivos na cópia, sem tocar no disco original.
analise-lead-imagem = Estamos lendo a imagem do disco para reconstruir pastas e nomes. Nada é gravado nela.
analise-etapa-1 = Lendo a estrutura do disco
analise-etapa-2 = Reconstruindo pastas e nomes
analise-etapa-3 = Conferindo cada arquivo com o mapa da cópia
analise-particoes =
    { $n ->
        [0] { $n } partições ({ $fs })
        [one] { $n } partição ({ $fs })
       *[other] { $n } partições ({ $fs })
    }
analise-pastas =
    { $n ->
        [0] { $n } pastas
        [one] { $n } pasta
       *[other] { $n } pastas
    }
analise-conferidos =
    { $n ->
        [0] { $n } arquivos conferidos
        [one] { $n } arquivo conferido
       *[other] { $n } arquivos conferidos
    }
analise-sem-mapa = sem mapa de cópia
analise-danificados =
    { $n ->
        [0] Nenhum arquivo tem partes em áreas do disco que não puderam ser lidas.
        [one] { $n } arquivo tem partes em áreas do disco que não puderam ser lidas. Ele está marcado na lista.
       *[other] { $n } arquivos têm partes em áreas do disco que não puderam ser lidas. Eles estão marcados na lista.
    }
analise-incompletos =
    { $n ->
        [0] Todos os arquivos e pastas foram lidos por inteiro.
        [one] { $n } arquivo ou pasta só pôde ser lido em parte: pode faltar parte do conteúdo na lista ou nos arquivos salvos. Mostramos tudo o que foi possível ler.
       *[other] { $n } arquivos ou pastas só puderam ser lidos em parte: pode faltar parte do conteúdo deles na lista ou nos arquivos salvos. Mostramos tudo o que foi possível ler.
    }
analise-pastas-incompletas = Algumas pastas não puderam ser lidas por inteiro, então podem faltar arquivos delas na lista. A busca profunda ainda pode encontrar fotos, vídeos e documentos pelo conteúdo.
analise-apagados =
    { $n ->
        [0] Não encontramos arquivos apagados.
        [one] Também encontramos { $n } arquivo apagado. Ele está na pasta “{ $pasta }” e começa desmarcado, porque arquivos apagados muitas vezes já foram sobrescritos.
       *[other] Também encontramos { $n } arquivos apagados. Eles estão na pasta “{ $pasta }” e começam desmarcados, porque muitas vezes já foram sobrescritos.
    }
analise-nao-suportadas =
    { $n ->
        [0] Nenhuma partição usa um formato que ainda não conseguimos ler ({ $fs }).
        [one] { $n } partição usa um formato que ainda não conseguimos ler ({ $fs }).
       *[other] { $n } partições usam formatos que ainda não conseguimos ler ({ $fs }).
    }
fs-desconhecido = formato não reconhecido
analise-formato-outro = Este disco usa um formato que não conseguimos ler ({ $fs }): um disco de Linux ou de Mac, por exemplo. Os arquivos nele provavelmente estão intactos, e a busca profunda ainda pode encontrar fotos e documentos pelo conteúdo.
analise-nao-abertas =
    { $n ->
        [0] Todas as partições puderam ser lidas.
        [one] { $n } partição não pôde ser lida ({ $fs }): a estrutura dela pode estar danificada.
       *[other] { $n } partições não puderam ser lidas ({ $fs }): a estrutura delas pode estar danificada.
    }
analise-vazio = A estrutura do disco não foi encontrada: ele pode ter sido formatado ou estar muito danificado. A busca profunda procura fotos, vídeos e documentos pelo conteúdo, sem depender da estrutura.
analise-poucos-minutos = Isso costuma levar poucos minutos.
analise-original-livre = O disco original não é mais necessário: daqui em diante tudo é feito a partir da cópia.
analise-ver = Ver os arquivos
analise-vazio-volume = Encontramos a estrutura do disco, mas ela não lista nenhum arquivo, nem mesmo os apagados: o disco pode ter sido formatado. A busca profunda procura fotos, vídeos e documentos pelo conteúdo, sem depender da estrutura.
analise-titulo-profunda = Busca profunda em andamento
analise-lead-profunda = Estamos percorrendo a cópia inteira em busca de fotos, vídeos e documentos pelo conteúdo. Os arquivos achados assim não têm os nomes originais.
analise-etapa-4 = Procurando arquivos pelo conteúdo
analise-profunda-progresso =
    { $n ->
        [0] { $pct } · nenhum encontrado
        [one] { $pct } · { $n } encontrado
       *[other] { $pct } · { $n } encontrados
    }
analise-profunda-oferta = Quer procurar mais? A busca profunda encontra fotos, vídeos e documentos pelo conteúdo, mesmo sem a estrutura do disco. Ela pode levar bastante tempo.
analise-profunda-botao = Fazer a busca profunda
analise-profunda-parar = Parar a busca profunda
analise-profunda-demora = A busca profunda pode levar horas. Você pode pará-la quando quiser e ficar com o que já foi encontrado.
analise-profunda-achou =
    { $n ->
        [0] A busca profunda não encontrou nenhum arquivo pelo conteúdo.
        [one] A busca profunda encontrou { $n } arquivo pelo conteúdo. Ele está na pasta “{ $pasta }” com um nome numerado, porque o nome original se perdeu.
       *[other] A busca profunda encontrou { $n } arquivos pelo conteúdo. Eles estão na pasta “{ $pasta }” com nomes numerados, porque os nomes originais se perderam.
    }
analise-profunda-achou-formato =
    { $n ->
        [0] A busca profunda não encontrou nenhum arquivo pelo conteúdo.
        [one] A busca profunda encontrou { $n } arquivo pelo conteúdo. Ele está na pasta “{ $pasta }” com um nome numerado, porque o nome original está guardado em um formato que não conseguimos ler.
       *[other] A busca profunda encontrou { $n } arquivos pelo conteúdo. Eles estão na pasta “{ $pasta }” com nomes numerados, porque os nomes originais estão guardados em um formato que não conseguimos ler.
    }
analise-profunda-nada = A busca profunda não encontrou outros arquivos.
analise-profunda-parada = A busca profunda foi parada em { $pct } do disco. Mostramos o que foi encontrado até ali.
analise-profunda-vazio = Nem a busca profunda encontrou arquivos. O disco pode ter sido sobrescrito ou estar criptografado (com BitLocker ou LUKS, por exemplo). Guarde a cópia e, se os arquivos forem importantes, procure um laboratório de recuperação.
tipo-todos = Todos
tipo-photo = Fotos
tipo-video = Vídeos
tipo-document = Documentos
tipo-other = Outros
analise-particoes-nenhuma = nenhuma estrutura legível

## 5. Arquivos

arquivos-titulo =
    { $n ->
        [0] Nenhum arquivo encontrado
        [one] { $n } arquivo encontrado
       *[other] { $n } arquivos encontrados
    }
arquivos-chip = Só visualização: nada muda no disco
arquivos-pastas = Pastas
arquivos-buscar = Buscar pelo nome
arquivos-busca-nada = Nada nesta pasta tem “{ $busca }” no nome.
arquivos-buscar-tudo = Buscar no disco inteiro
arquivos-grade = Ver em grade
arquivos-lista = Ver em lista
arquivos-na-pasta =
    { $n ->
        [0] Nenhum arquivo nesta pasta
        [one] { $n } arquivo nesta pasta
       *[other] { $n } arquivos nesta pasta
    }
arquivos-resultados =
    { $n ->
        [0] Nenhum resultado
        [one] { $n } resultado
       *[other] { $n } resultados
    }
arquivos-marcar-tudo = Marcar tudo
arquivos-desmarcar-tudo = Desmarcar tudo
arquivos-marcar-pasta = Marcar a pasta “{ $nome }”
arquivos-mais =
    { $n ->
        [0] Mostrar mais
        [one] Mostrar mais ({ $n } restante)
       *[other] Mostrar mais ({ $n } restantes)
    }
arquivos-selecionados =
    { $n ->
        [0] arquivos selecionados
        [one] arquivo selecionado
       *[other] arquivos selecionados
    }
arquivos-resumo = Íntegros: { $integros } · com falhas: { $problemas }
arquivos-resumo-sem-mapa = Sem mapa de cópia, não dá para saber se cada arquivo está inteiro.
arquivos-salvar = Salvar os selecionados
col-nome = Nome
col-pasta = Pasta
col-tamanho = Tamanho
col-situacao = Situação
col-data = Modificado em
estado-intact = Íntegro
estado-damaged = Danificado
estado-partial = Parcial
estado-unchecked = Não conferido
estado-intact-dica = Todos os dados deste arquivo foram copiados do disco.
estado-damaged-dica = Parte deste arquivo estava numa área do disco que não pôde ser lida. Ele será salvo com essa parte em branco.
estado-partial-dica = O disco só informa onde este arquivo começa. Ele será salvo até onde for possível.
estado-unchecked-dica = A imagem não tem mapa de cópia, então não dá para saber se este arquivo está inteiro.

## 6. Salvar

salvar-titulo = Onde salvar os arquivos?
salvar-lead =
    { $n ->
        [0] Você não selecionou nenhum arquivo ({ $tamanho }). Escolha um lugar em outro disco, nunca no disco que está sendo resgatado.
        [one] Você vai salvar { $n } arquivo ({ $tamanho }). Escolha um lugar em outro disco, nunca no disco que está sendo resgatado.
       *[other] Você vai salvar { $n } arquivos ({ $tamanho }). Escolha um lugar em outro disco, nunca no disco que está sendo resgatado.
    }
salvar-escolher = Escolha onde salvar os arquivos
salvar-destino = Os arquivos vão para
salvar-outro-disco = Em outro disco
salvar-botao = Salvar os arquivos
salvando-titulo = Salvando os seus arquivos
salvando-pausado = Salvamento pausado
salvando-cheio-titulo = O destino ficou sem espaço
salvando-lead = Cada arquivo escolhido é copiado para o destino. Nada é gravado no disco de origem.
salvando-arquivos = Arquivos
salvando-dados = Dados
salvando-de = { $feitos } de { $total }
salvando-cheio = O destino ficou sem espaço. Os arquivos já salvos continuam lá. Libere espaço e clique em Continuar, ou volte e escolha outro lugar.
salvando-nota = Você pode pausar quando quiser: ao continuar, os arquivos já salvos não são copiados de novo.

## 7. Relatório

rel-pronto = Pronto! Os seus arquivos foram salvos
rel-onde =
    { $n ->
        [0] Nenhum arquivo foi salvo em { $pasta }
        [one] { $n } arquivo está em { $pasta }
       *[other] { $n } arquivos estão em { $pasta }
    }
rel-salvos = Arquivos salvos
rel-ja-salvos = já salvos: { $n }
rel-com-falhas = Com falhas
rel-com-falhas-h = danificados, parciais ou não gravados
rel-disco-lido = Disco lido
rel-ilegiveis = { $tamanho } ilegíveis
rel-de-imagem = a partir de uma imagem
rel-duracao = Duração
rel-titulo = Relatório de recuperação
rel-saude-titulo = Relatório de diagnóstico do disco
rel-arquivo = Relatório Dunmarrow
rel-data = Data
rel-disco = Disco
rel-saude = Saúde
rel-smart = Registro S.M.A.R.T.
rel-modo = Modo de acesso
rel-consentimento = Consentimento de risco
rel-copia = Cópia segura
rel-imagem = Imagem
rel-arquivos-salvos = Arquivos salvos
rel-profunda = Busca profunda
rel-profunda-valor =
    { $n ->
        [0] Nenhum arquivo encontrado pelo conteúdo ({ $pct } do disco)
        [one] { $n } arquivo encontrado pelo conteúdo ({ $pct } do disco)
       *[other] { $n } arquivos encontrados pelo conteúdo ({ $pct } do disco)
    }
rel-destino = Destino
rel-verificacao = Verificação
rel-verificacao-mapa = cada arquivo conferido com o mapa da cópia
rel-verificacao-sem-mapa = imagem sem mapa de cópia
rel-relatorio = Relatório
rel-falharam =
    { $n ->
        [0] Todos os arquivos foram gravados.
        [one] { $n } arquivo não pôde ser gravado.
       *[other] { $n } arquivos não puderam ser gravados.
    }
rel-nao-use = Não use mais o disco “{ $disco }”. Ele tem um defeito físico que pode piorar a cada uso. Guarde-o: um laboratório ainda pode recuperar o que faltou.
rel-imagem-guardada = A imagem do disco continua em { $caminho }. Guarde-a até conferir os arquivos salvos: com ela dá para tentar de novo sem tocar no disco.
rel-outro-disco = Recuperar outro disco
rel-abrir-pasta = Abrir a pasta
rel-salvos-com-falhas =
    { $n ->
        [0] Nenhum arquivo foi salvo com falhas.
        [one] { $n } arquivo foi salvo com falhas: parte dele não pôde ser lida, por isso pode abrir com trechos em branco ou incompleto.
       *[other] { $n } arquivos foram salvos com falhas: partes deles não puderam ser lidas, por isso podem abrir com trechos em branco ou incompletos.
    }
rel-pastas-incompletas = Pastas que não puderam ser lidas por inteiro (podem faltar arquivos delas)
rel-e-mais =
    { $n ->
        [0] … e nenhum arquivo a mais
        [one] … e mais { $n } arquivo
       *[other] … e mais { $n } arquivos
    }
rel-com-falhas-onde = listados em “{ $nome }”
rel-e-mais-relatorio =
    { $n ->
        [0] … e nenhum arquivo a mais no relatório
        [one] … e mais { $n } arquivo, listado no relatório
       *[other] … e mais { $n } arquivos, listados no relatório
    }

## Versão

lic-versao = Versão { $versao }
