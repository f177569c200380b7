### Dunmarrow: textos da interface em português europeu.
### O catálogo de referência é o pt-BR: os mesmos ids, as mesmas variáveis,
### a mesma ordem de secções.

## Geral

arquivos-n =
    { $n ->
        [one] { $n } ficheiro
       *[other] { $n } ficheiros
    }
voltar = Voltar
continuar = Continuar
cancelar = Cancelar
pausar = Pausar
abrir = Abrir
tentar-de-novo = Tentar novamente
so-leitura = só de leitura
passo = Passo { $n } de 7
particao = Partição { $n }
pasta-apagados = Eliminados
pasta-sem-pasta = Sem pasta de origem
pasta-recuperados = Recuperados pelo Dunmarrow
pasta-conteudo = Encontrados pelo conteúdo
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = quase a terminar
eta-calculando = a calcular…
eta-menos-minuto = menos de um minuto
eta-minutos = cerca de { $m } min
eta-horas = entre { $lo } e { $hi } horas
abrir-falhou = O ambiente de trabalho não conseguiu abrir este item. Pode encontrá-lo em:

## Barra de título e passos

tb-tema = Tema claro ou escuro
tb-idioma = Idioma
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Fechar
trilho-titulo = A sua recuperação
etapa-disco = Disco
etapa-saude = Saúde do disco
etapa-copia = Cópia segura
etapa-analise = Análise
etapa-arquivos = Ficheiros
etapa-salvar = Guardar
etapa-relatorio = Relatório
trilho-defeito = Avaria física
trilho-em-andamento = Em curso
trilho-pausada = Em pausa
trilho-parada = Interrompida
trilho-encontrados =
    { $n ->
        [one] { $n } ficheiro encontrado
       *[other] { $n } ficheiros encontrados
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
tipo-pendrive = Pen USB
tipo-hd-externo = Disco externo
tipo-ssd = SSD interno
tipo-interno = Disco interno
bus-virtual = virtual

## Erros (um por código do programa)

erro-access-denied = O sistema não permitiu a leitura deste disco. Feche o Dunmarrow e abra-o novamente com permissões de administrador; o sistema vai pedir a sua palavra-passe.
erro-sem-pkexec = Este disco só pode ser lido com permissões de administrador, e a ferramenta de palavra-passe do sistema que as pede (pkexec) não está instalada. Instale o pacote pkexec (policykit-1 em sistemas mais antigos) e abra novamente o Dunmarrow.
erro-device-lost = O disco deixou de responder. Verifique o cabo, ligue o disco diretamente ao computador e tente novamente.
erro-not-found = Não encontrámos o disco nem o ficheiro. Pode ter sido desligado.
erro-destination-full = O disco de destino ficou sem espaço. Liberte espaço ou escolha outro local.
erro-destination-on-source = Não podemos gravar no disco que estamos a recuperar. Escolha outro disco.
erro-invalid = Este ficheiro não parece ser uma imagem de disco válida.
erro-unreadable = Não conseguimos ler a estrutura desta partição.
erro-no-scan = A análise perdeu-se. Volte atrás e analise a imagem novamente.
erro-io = Ocorreu um problema durante uma leitura ou gravação.
erro-access-denied-pasta = O sistema não permite que o Dunmarrow grave nesta pasta. Escolha outra pasta, por exemplo uma dentro da sua pasta pessoal.
erro-access-denied-imagem = O sistema não permitiu a leitura desta imagem de disco. Escolha uma imagem que a sua conta de utilizador possa ler, ou copie-a primeiro para a sua pasta pessoal.

## 1. Disco

disco-titulo = Em que disco estão os seus ficheiros?
disco-lead = Escolha o disco, cartão ou pen USB de onde os ficheiros desapareceram. Primeiro vamos apenas verificar a saúde dele; nada é gravado no disco.
disco-lista = Discos ligados
disco-procurando = À procura de discos…
disco-nenhum = Não foi encontrado nenhum disco. Ligue o disco, aguarde alguns segundos e clique em «Atualizar a lista».
disco-sem-admin = O Dunmarrow não está a ser executado com permissões de administrador e, por isso, não consegue ler os discos. Feche-o e abra-o novamente; o sistema vai pedir a sua palavra-passe.
disco-sem-pkexec = O Dunmarrow não consegue ler os discos: a ferramenta de palavra-passe do sistema (pkexec) não está instalada, por isso não é possível pedir permissões de administrador. Instale o pacote pkexec (policykit-1 em sistemas mais antigos) e abra novamente o Dunmarrow.
disco-usados = { $tamanho } ocupados
disco-sem-letra = não montado
disco-sistema = Disco do sistema
disco-sistema-aviso = O sistema deste computador está a ser executado a partir deste disco e continua a gravar nele, o que pode escrever por cima dos ficheiros eliminados. Se os ficheiros forem importantes, desligue o computador e recupere este disco a partir de outro computador.
disco-nao-achou = Não encontra o seu disco?
disco-atualizar = Atualizar a lista
disco-ja-tenho-imagem = Já tenho uma imagem do disco
disco-imagem-titulo = Abrir uma imagem de disco
disco-imagem-filtro = Imagens de disco
disco-selecione = Selecione um disco para continuar
disco-so-leitura = Só de leitura: nada será gravado neste disco
disco-verificar = Verificar o disco
promessa-leitura = Só de leitura
promessa-leitura-d = Nunca gravamos nada no disco que está a recuperar.
promessa-ver = Veja antes de guardar
promessa-ver-d = Pode ver os ficheiros encontrados e escolher quais quer guardar.
promessa-pausar = Ponha em pausa quando quiser
promessa-pausar-d = Pode parar e continuar mais tarde a partir do ponto onde parou.

## 2. Saúde do disco

saude-testando = A verificar { $disco }
saude-testando-lead = Lemos pequenas amostras espalhadas pelo disco para ver como responde. Demora pouco tempo e não grava nada.
saude-pontos = { $feitos } de { $total } pontos lidos
saude-so-leitura = Só de leitura: o teste não grava nada
saude-erro-titulo = Não foi possível verificar o disco
saude-resultado = Resultado da verificação
saude-semaforo-green = Luz verde: o disco está a ler bem
saude-semaforo-amber = Luz amarela: o disco está lento
saude-semaforo-red = Luz vermelha: avaria física
saude-chip-healthy = Saudável
saude-chip-slow = Lento
saude-chip-failing = Avaria física
saude-titulo-healthy = Este disco está a ler bem
saude-titulo-slow = Este disco está a ler devagar em alguns pontos
saude-titulo-failing = Este disco mostra sinais de avaria física
saude-sumiu-titulo = O disco deixou de responder durante o teste
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Todos os pontos foram lidos sem erros e à velocidade normal. Os ficheiros foram provavelmente eliminados ou o disco foi formatado, e isso tem boas hipóteses de recuperação.
saude-texto-slow = Todos os pontos foram lidos, mas alguns demoraram muito. Pode ser um desgaste inicial. Vamos copiar no modo de disco frágil, com cuidado redobrado.
saude-texto-failing = Alguns pontos não puderam ser lidos. Ainda é possível recuperar muita coisa, mas cada leitura desgasta o disco um pouco mais.
saude-sumiu = Isto costuma acontecer com um cabo em mau estado, falta de energia na porta USB ou um disco avariado. Ligue o disco diretamente ao computador e tente novamente.
saude-met-erros = Pontos com erro
saude-met-erros-h =
    { $n ->
        [one] de { $n } ponto testado
       *[other] de { $n } pontos testados
    }
saude-met-lentas = Leituras lentas
saude-met-lentas-h = mais de 1,5 s por ponto
saude-met-leitura = Velocidade de leitura
saude-met-leitura-h = média das leituras bem-sucedidas
saude-met-tempo = Tempo de cópia
saude-met-tempo-h = estimativa para copiar o disco inteiro
saude-detalhes = Detalhes técnicos
saude-d-caminho = Dispositivo
saude-d-serie = Número de série
saude-d-amostras = Amostras lidas
saude-d-mais-lenta = Leitura mais lenta
saude-nota-copia = Antes de procurar os ficheiros, vamos fazer uma cópia segura do disco inteiro. Depois trabalhamos só com a cópia, sem desgastar o original.
saude-o-que-fazer = O que fazer agora
saude-continuar = Continuar para a cópia
saude-texto-smart-bad = Os pontos de teste foram lidos, mas o próprio disco regista danos. Ainda é possível recuperar muita coisa, mas cada leitura desgasta o disco um pouco mais.
saude-met-tempo-incerto = impossível estimar: alguns pontos não puderam ser lidos

## 2a. Registo de saúde do próprio disco (S.M.A.R.T.)

smart-titulo = Registo de saúde do disco (S.M.A.R.T.)
smart-chip-good = Sem avisos
smart-chip-attention = Atenção
smart-chip-bad = Danos registados
smart-ok = O disco não regista nenhum problema.
smart-horas = Tempo ligado
smart-temp = Temperatura
smart-f-past-threshold = «{ $nome }» ultrapassou o limite de falha definido pelo fabricante.
smart-f-reallocated =
    { $n ->
        [one] { $n } setor defeituoso já foi substituído por um setor de reserva.
       *[other] { $n } setores defeituosos já foram substituídos por setores de reserva.
    }
smart-f-pending =
    { $n ->
        [one] { $n } setor não pôde ser lido e aguarda substituição.
       *[other] { $n } setores não puderam ser lidos e aguardam substituição.
    }
smart-f-uncorrectable =
    { $n ->
        [one] O disco registou { $n } erro de leitura que não conseguiu corrigir.
       *[other] O disco registou { $n } erros de leitura que não conseguiu corrigir.
    }
smart-f-cable =
    { $n ->
        [one] { $n } erro de transferência. Isto costuma dever-se ao cabo, à porta USB ou à caixa externa, não ao disco.
       *[other] { $n } erros de transferência. Isto costuma dever-se ao cabo, à porta USB ou à caixa externa, não ao disco.
    }
smart-f-media-errors =
    { $n ->
        [one] O disco registou { $n } erro de dados.
       *[other] O disco registou { $n } erros de dados.
    }
smart-f-nvme-critical = O disco emitiu um aviso crítico de saúde.
smart-f-spare-low = Os blocos de reserva do SSD estão abaixo do mínimo ({ $n }%).
smart-f-worn = O SSD já gastou { $n }% da vida útil prevista pelo fabricante.
smart-f-hot = O disco está quente ({ $n } °C). Se puder, coloque-o num local mais arejado.
smart-indisponivel-not-supported = Este tipo de disco não tem registo de saúde. É normal em pens USB e cartões de memória.
smart-indisponivel-bridge = A caixa USB deste disco não transmite o registo de saúde. O teste de leitura acima continua válido.
smart-indisponivel-disabled = O registo de saúde está desativado neste disco, e nós não alteramos essa definição.
smart-indisponivel-invalid = O disco respondeu com um registo de saúde que não é coerente, por isso não o utilizamos.
smart-indisponivel-access-denied = Para ler o registo de saúde, o Dunmarrow precisa de permissões de administrador; o sistema pede a sua palavra-passe quando o Dunmarrow abre.
smart-indisponivel-io = Não conseguimos ler o registo de saúde deste disco.
smart-col-item = Item
smart-col-valor = Valor
smart-col-pior = Pior
smart-col-limite = Limite
smart-col-bruto = Bruto

## 2b. Alerta de avaria física e laboratório

alerta-titulo = Este disco tem uma avaria física
alerta-texto = O teste não conseguiu ler { $erros } de { $total } pontos.
alerta-texto-smart = O próprio disco regista: { $motivo }
alerta-risco = Cada nova leitura pode agravar a avaria. Se os ficheiros forem importantes, o mais seguro é parar agora e levar o disco a um laboratório de recuperação.
alerta-opcao-1 = Recomendado
alerta-opcao-2 = Outra opção
alerta-lab-titulo = Levar a um laboratório
alerta-lab-texto = Um laboratório tem equipamento próprio para ler discos avariados e, se for preciso, abre o disco numa sala limpa. É a opção com mais probabilidades de recuperar tudo.
alerta-preco-tipico = Preço habitual
alerta-preco = 300 € a 2000 €
alerta-preco-nota = Depende da avaria e do disco. Peça um orçamento primeiro; muitos laboratórios não cobram nada se não recuperarem nada.
alerta-lab-botao = Preparar para o laboratório
alerta-sozinho-titulo = Tentar por conta própria
alerta-sozinho-texto = Copiamos o disco no modo de disco frágil: primeiro as zonas fáceis, depois as difíceis, sem insistir. Resulta bem em muitos casos, mas pode agravar a avaria.
alerta-consentimento = Compreendo que continuar pode piorar o estado do disco e dificultar depois o trabalho de um laboratório.
alerta-continuar-fragil = Continuar no modo de disco frágil
alerta-registro = A sua escolha fica registada no relatório, com data e hora.
alerta-nada-gravado = Até agora nada foi gravado no disco
lab-titulo = Como levar o disco a um laboratório
lab-lead = Estes passos protegem o que ainda pode ser recuperado. O relatório de diagnóstico ajuda o laboratório a compreender o caso.
lab-passo-1 = Desligue o disco
lab-passo-1-d = Remova o disco em segurança e não volte a ligá-lo: sempre que arranca, a avaria pode piorar.
lab-passo-2 = Guarde-o com cuidado
lab-passo-2-d = Numa embalagem antiestática ou embrulhado em papel, longe do calor, de ímanes e de pancadas.
lab-passo-3 = Guarde o relatório de diagnóstico
lab-passo-3-d = Utilize o botão abaixo e leve o ficheiro com o disco, numa pen USB ou impresso.
lab-passo-4 = Peça orçamentos
lab-passo-4-d = Compare dois ou três laboratórios. Não deixe ninguém abrir o disco fora de uma sala limpa.
lab-perguntas = Perguntas a fazer ao laboratório
lab-pergunta-1 = Têm sala limpa?
lab-pergunta-2 = O orçamento é gratuito?
lab-pergunta-3 = Cobram se não recuperarem nada?
lab-pergunta-4 = Como e quando recebo os ficheiros?
lab-salvar = Guardar o relatório de diagnóstico
lab-salvar-titulo = Onde guardar o relatório de diagnóstico
lab-arquivo = Diagnóstico Dunmarrow
lab-salvo = Relatório guardado:

## 3. Cópia segura

destino-titulo = Onde guardar a cópia do disco?
destino-lead = Vamos copiar o disco inteiro ({ $tamanho }) para um ficheiro de imagem noutro disco. Depois procuramos os ficheiros nessa cópia, sem desgastar o original.
destino-livres = { $tamanho } livres
destino-sem-espaco = espaço insuficiente
destino-no-disco = Está no disco que está a ser recuperado
destino-sem-acesso = O sistema não permite gravar aqui
destino-removivel = amovível
destino-outra-pasta = Escolher outra pasta…
destino-escolher = Escolha onde guardar a cópia do disco
destino-de = De
destino-para = Para
destino-continuar = Já existe aqui uma cópia parcial deste disco ({ $pct } copiados). Vamos continuar a partir do ponto onde parou.
destino-ja-completa = Já existe aqui uma cópia completa deste disco. Será utilizada sem copiar tudo novamente.
destino-continua-aqui = continua a cópia que já está aqui, faltam { $tamanho }
destino-fragil = Modo de disco frágil: copiamos primeiro as zonas fáceis e deixamos as difíceis para o fim, sem insistir nelas.
destino-botao = Iniciar a cópia
destino-botao-continuar = Continuar a cópia
copia-modo-fragil = Modo de disco frágil
copia-fase-1 = A copiar o disco
copia-fase-2 = A voltar às zonas com problemas
copia-fase-3 = A ler setor a setor
copia-lead-1 = Primeiro copiamos tudo o que se lê com facilidade. As zonas com problemas ficam para depois.
copia-lead-2 = Agora voltamos às margens das zonas com problemas para aproveitar o que ainda se consegue ler.
copia-lead-3 = Por fim, lemos setor a setor o que ficou entre as falhas, para salvar cada pedaço que ainda responde.
copia-etapa-1 = Cópia rápida
copia-etapa-2 = Margens das falhas
copia-etapa-3 = Setor a setor
copia-etapa-3-fragil = não é feita no modo de disco frágil
copia-pausada = Cópia em pausa
copia-sumiu-titulo = O disco deixou de responder
copia-cheio-titulo = O destino ficou sem espaço
copia-copiado = Copiado
copia-de = de { $tamanho }
copia-restante = Tempo restante
copia-ultima = Última leitura
copia-agora = agora
copia-problema = Com problemas
copia-areas =
    { $n ->
        [one] { $n } zona
       *[other] { $n } zonas
    }
copia-enquanto = Enquanto a cópia decorre
copia-dica-1 = Mantenha o computador ligado e não o deixe entrar em suspensão.
copia-dica-2 = Não mexa no cabo nem no disco. Se o disco se desligar, a cópia continua a partir do ponto onde parou.
copia-dica-3 = Pode demorar horas. Não precisa de ficar a ver: o progresso vai sendo guardado.
copia-erros-leitura = erros de leitura
copia-sumiu = O disco deixou de responder. O que já foi copiado está guardado. Verifique o cabo, ligue o disco diretamente ao computador e clique em Continuar.
copia-cheio = O disco de destino ficou sem espaço. O que já foi copiado está guardado. Liberte espaço nesse disco e clique em Continuar.
copia-cheio-ainda = O disco de destino continua sem espaço, por isso a cópia não pôde prosseguir. Liberte mais espaço nesse disco e clique em Continuar, ou volte atrás e escolha outro local.
copia-parar-lab = Parar e levar a um laboratório
copia-continua-depois = A cópia continua a partir do ponto onde parou.
mapa-titulo = Mapa do disco
mapa-escala = cada quadrado ≈ { $tamanho }
mapa-passe-mouse = Passe o rato sobre o mapa para ver os detalhes
mapa-bloco = Bloco { $n } · { $de } a { $ate } · { $estado }
mapa-ok = Copiado
mapa-skip = Com problemas, vamos tentar novamente
mapa-bad = Não foi possível ler
mapa-unread = Ainda não lido
mapa-lendo = A ler agora

## 4. Análise

analise-titulo = À procura dos seus ficheiros
analise-titulo-copia = Cópia concluída. À procura dos seus ficheiros
analise-pronto =
    { $n ->
        [one] Encontrámos { $n } ficheiro
       *[other] Encontrámos { $n } ficheiros
    }
analise-vazio-titulo = Não encontrámos ficheiros
analise-erro-titulo = Não foi possível concluir a análise
analise-lead-copia = Copiámos { $pct } do disco. Agora procuramos os ficheiros na cópia, sem tocar no disco original.
analise-lead-imagem = Estamos a ler a imagem do disco para reconstruir pastas e nomes. Nada é gravado nela.
analise-etapa-1 = A ler a estrutura do disco
analise-etapa-2 = A reconstruir pastas e nomes
analise-etapa-3 = A comparar cada ficheiro com o mapa da cópia
analise-particoes =
    { $n ->
        [one] { $n } partição ({ $fs })
       *[other] { $n } partições ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] { $n } pasta
       *[other] { $n } pastas
    }
analise-conferidos =
    { $n ->
        [one] { $n } ficheiro verificado
       *[other] { $n } ficheiros verificados
    }
analise-sem-mapa = sem mapa da cópia
analise-danificados =
    { $n ->
        [one] { $n } ficheiro tem partes em zonas do disco que não puderam ser lidas. Está assinalado na lista.
       *[other] { $n } ficheiros têm partes em zonas do disco que não puderam ser lidas. Estão assinalados na lista.
    }
analise-incompletos =
    { $n ->
        [one] { $n } ficheiro ou pasta só pôde ser lido em parte: pode faltar parte do conteúdo na lista ou nos ficheiros guardados. Mostramos tudo o que foi possível ler.
       *[other] { $n } ficheiros ou pastas só puderam ser lidos em parte: pode faltar parte do seu conteúdo na lista ou nos ficheiros guardados. Mostramos tudo o que foi possível ler.
    }
analise-pastas-incompletas = Algumas pastas não puderam ser lidas na íntegra, por isso podem faltar ficheiros delas na lista. A pesquisa profunda ainda pode encontrar fotografias, vídeos e documentos pelo conteúdo.
analise-apagados =
    { $n ->
        [one] Encontrámos também { $n } ficheiro eliminado. Está na pasta «{ $pasta }» e começa desmarcado, porque os ficheiros eliminados muitas vezes já foram substituídos por outros dados.
       *[other] Encontrámos também { $n } ficheiros eliminados. Estão na pasta «{ $pasta }» e começam desmarcados, porque muitas vezes já foram substituídos por outros dados.
    }
analise-nao-suportadas =
    { $n ->
        [one] { $n } partição usa um formato que ainda não conseguimos ler ({ $fs }).
       *[other] { $n } partições usam formatos que ainda não conseguimos ler ({ $fs }).
    }
fs-desconhecido = formato não reconhecido
analise-formato-outro = Este disco usa um formato que não conseguimos ler ({ $fs }): um disco de Linux ou de Mac, por exemplo. Os ficheiros que contém estão provavelmente intactos, e a pesquisa profunda ainda pode encontrar fotografias e documentos pelo conteúdo.
analise-nao-abertas =
    { $n ->
        [one] { $n } partição não pôde ser lida ({ $fs }): a sua estrutura pode estar danificada.
       *[other] { $n } partições não puderam ser lidas ({ $fs }): a sua estrutura pode estar danificada.
    }
analise-vazio = A estrutura do disco não foi encontrada: pode ter sido formatado ou estar muito danificado. A pesquisa profunda procura fotografias, vídeos e documentos pelo conteúdo, sem depender da estrutura.
analise-poucos-minutos = Costuma demorar poucos minutos.
analise-original-livre = O disco original já não é necessário: daqui em diante, tudo é feito a partir da cópia.
analise-ver = Ver os ficheiros
analise-vazio-volume = Encontrámos a estrutura do disco, mas esta não lista nenhum ficheiro, nem sequer os eliminados: o disco pode ter sido formatado. A pesquisa profunda procura fotografias, vídeos e documentos pelo conteúdo, sem depender da estrutura.
analise-titulo-profunda = Pesquisa profunda em curso
analise-lead-profunda = Estamos a percorrer a cópia inteira à procura de fotografias, vídeos e documentos pelo conteúdo. Os ficheiros encontrados desta forma não mantêm os nomes originais.
analise-etapa-4 = A procurar ficheiros pelo conteúdo
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } encontrado
       *[other] { $pct } · { $n } encontrados
    }
analise-profunda-oferta = Quer procurar mais? A pesquisa profunda encontra fotografias, vídeos e documentos pelo conteúdo, mesmo sem a estrutura do disco. Pode demorar bastante tempo.
analise-profunda-botao = Fazer a pesquisa profunda
analise-profunda-parar = Parar a pesquisa profunda
analise-profunda-demora = A pesquisa profunda pode demorar horas. Pode pará-la quando quiser e ficar com o que já foi encontrado.
analise-profunda-achou =
    { $n ->
        [one] A pesquisa profunda encontrou { $n } ficheiro pelo conteúdo. Está na pasta «{ $pasta }» com um nome numerado, porque o nome original se perdeu.
       *[other] A pesquisa profunda encontrou { $n } ficheiros pelo conteúdo. Estão na pasta «{ $pasta }» com nomes numerados, porque os nomes originais se perderam.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] A pesquisa profunda encontrou { $n } ficheiro pelo conteúdo. Está na pasta «{ $pasta }» com um nome numerado, porque o nome original está guardado num formato que não conseguimos ler.
       *[other] A pesquisa profunda encontrou { $n } ficheiros pelo conteúdo. Estão na pasta «{ $pasta }» com nomes numerados, porque os nomes originais estão guardados num formato que não conseguimos ler.
    }
analise-profunda-nada = A pesquisa profunda não encontrou outros ficheiros.
analise-profunda-parada = A pesquisa profunda foi parada em { $pct } do disco. Mostramos o que foi encontrado até aí.
analise-profunda-vazio = Nem a pesquisa profunda encontrou ficheiros. O disco pode ter sido reescrito ou estar encriptado (com BitLocker ou LUKS, por exemplo). Guarde a cópia e, se os ficheiros forem importantes, contacte um laboratório de recuperação.
tipo-todos = Todos
tipo-photo = Fotografias
tipo-video = Vídeos
tipo-document = Documentos
tipo-other = Outros
analise-particoes-nenhuma = nenhuma estrutura legível

## 5. Ficheiros

arquivos-titulo =
    { $n ->
        [one] { $n } ficheiro encontrado
       *[other] { $n } ficheiros encontrados
    }
arquivos-chip = Só pré-visualização: nada muda no disco
arquivos-pastas = Pastas
arquivos-buscar = Pesquisar pelo nome
arquivos-busca-nada = Nada nesta pasta tem «{ $busca }» no nome.
arquivos-buscar-tudo = Pesquisar no disco inteiro
arquivos-grade = Ver em grelha
arquivos-lista = Ver em lista
arquivos-na-pasta =
    { $n ->
        [one] { $n } ficheiro nesta pasta
       *[other] { $n } ficheiros nesta pasta
    }
arquivos-resultados =
    { $n ->
        [one] { $n } resultado
       *[other] { $n } resultados
    }
arquivos-marcar-tudo = Selecionar tudo
arquivos-desmarcar-tudo = Desmarcar tudo
arquivos-marcar-pasta = Selecionar a pasta «{ $nome }»
arquivos-mais =
    { $n ->
        [one] Mostrar mais ({ $n } restante)
       *[other] Mostrar mais ({ $n } restantes)
    }
arquivos-selecionados =
    { $n ->
        [one] ficheiro selecionado
       *[other] ficheiros selecionados
    }
arquivos-resumo = Íntegros: { $integros } · com falhas: { $problemas }
arquivos-resumo-sem-mapa = Sem mapa da cópia, não é possível saber se cada ficheiro está completo.
arquivos-salvar = Guardar os selecionados
col-nome = Nome
col-pasta = Pasta
col-tamanho = Tamanho
col-situacao = Estado
col-data = Modificado em
estado-intact = Íntegro
estado-damaged = Danificado
estado-partial = Parcial
estado-unchecked = Não verificado
estado-intact-dica = Todos os dados deste ficheiro foram copiados do disco.
estado-damaged-dica = Parte deste ficheiro estava numa zona do disco que não pôde ser lida. Será guardado com essa parte em branco.
estado-partial-dica = O disco só indica onde este ficheiro começa. Será guardado até onde for possível.
estado-unchecked-dica = A imagem não tem mapa da cópia, por isso não é possível saber se este ficheiro está completo.

## 6. Guardar

salvar-titulo = Onde guardar os ficheiros?
salvar-lead =
    { $n ->
        [one] Vai guardar { $n } ficheiro ({ $tamanho }). Escolha um local noutro disco, nunca no disco que está a ser recuperado.
       *[other] Vai guardar { $n } ficheiros ({ $tamanho }). Escolha um local noutro disco, nunca no disco que está a ser recuperado.
    }
salvar-escolher = Escolha onde guardar os ficheiros
salvar-destino = Os ficheiros vão para
salvar-outro-disco = Noutro disco
salvar-botao = Guardar os ficheiros
salvando-titulo = A guardar os seus ficheiros
salvando-pausado = Gravação em pausa
salvando-cheio-titulo = O destino ficou sem espaço
salvando-lead = Cada ficheiro escolhido é copiado para o destino. Nada é gravado no disco de origem.
salvando-arquivos = Ficheiros
salvando-dados = Dados
salvando-de = { $feitos } de { $total }
salvando-cheio = O destino ficou sem espaço. Os ficheiros já guardados continuam lá. Liberte espaço e clique em Continuar, ou volte atrás e escolha outro local.
salvando-nota = Pode pôr em pausa quando quiser: ao continuar, os ficheiros já guardados não são copiados novamente.

## 7. Relatório

rel-pronto = Concluído! Os seus ficheiros foram guardados
rel-onde =
    { $n ->
        [one] { $n } ficheiro está em { $pasta }
       *[other] { $n } ficheiros estão em { $pasta }
    }
rel-salvos = Ficheiros guardados
rel-ja-salvos = já guardados: { $n }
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
rel-smart = Registo S.M.A.R.T.
rel-modo = Modo de acesso
rel-consentimento = Consentimento do risco
rel-copia = Cópia segura
rel-imagem = Imagem
rel-arquivos-salvos = Ficheiros guardados
rel-profunda = Pesquisa profunda
rel-profunda-valor =
    { $n ->
        [one] { $n } ficheiro encontrado pelo conteúdo ({ $pct } do disco)
       *[other] { $n } ficheiros encontrados pelo conteúdo ({ $pct } do disco)
    }
rel-destino = Destino
rel-verificacao = Verificação
rel-verificacao-mapa = cada ficheiro comparado com o mapa da cópia
rel-verificacao-sem-mapa = imagem sem mapa da cópia
rel-relatorio = Relatório
rel-falharam =
    { $n ->
        [one] Não foi possível gravar { $n } ficheiro.
       *[other] Não foi possível gravar { $n } ficheiros.
    }
rel-nao-use = Não volte a utilizar o disco «{ $disco }». Tem uma avaria física que pode piorar a cada utilização. Guarde-o: um laboratório ainda poderá recuperar o que faltou.
rel-imagem-guardada = A imagem do disco continua em { $caminho }. Mantenha-a até verificar os ficheiros guardados: com ela pode tentar novamente sem tocar no disco.
rel-outro-disco = Recuperar outro disco
rel-abrir-pasta = Abrir a pasta
rel-salvos-com-falhas =
    { $n ->
        [one] { $n } ficheiro foi guardado com falhas: parte dele não pôde ser lida, por isso pode abrir com partes em branco ou incompleto.
       *[other] { $n } ficheiros foram guardados com falhas: partes deles não puderam ser lidas, por isso podem abrir com partes em branco ou incompletos.
    }
rel-pastas-incompletas = Pastas que não puderam ser lidas na íntegra (podem faltar ficheiros delas)
rel-e-mais =
    { $n ->
        [one] … e mais { $n } ficheiro
       *[other] … e mais { $n } ficheiros
    }
rel-com-falhas-onde = listados em «{ $nome }»
rel-e-mais-relatorio =
    { $n ->
        [one] … e mais { $n } ficheiro, indicado no relatório
       *[other] … e mais { $n } ficheiros, indicados no relatório
    }

## Versão

lic-versao = Versão { $versao }
