### Dunmarrow: interface messages in English.
### The reference catalogue is pt-BR: the same ids, the same variables,
### the same sections in the same order.

## General

arquivos-n =
    { $n ->
        [one] 1 file
       *[other] { $n } files
    }
voltar = Back
continuar = Continue
cancelar = Cancel
pausar = Pause
abrir = Open
tentar-de-novo = Try again
so-leitura = read-only
passo = Step { $n } of 7
particao = Partition { $n }
pasta-apagados = Deleted
pasta-sem-pasta = No original folder
pasta-recuperados = Recovered by Dunmarrow
pasta-conteudo = Found by content
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = almost there
eta-calculando = calculating…
eta-menos-minuto = less than a minute
eta-minutos = about { $m } min
eta-horas = between { $lo } and { $hi } hours
abrir-falhou = Your desktop could not open it. You will find it here:

## Title bar and steps rail

tb-tema = Light or dark theme
tb-idioma = Language
tb-minimizar = Minimize
tb-maximizar = Maximize
tb-fechar = Close
trilho-titulo = Your recovery
etapa-disco = Disk
etapa-saude = Disk health
etapa-copia = Safe copy
etapa-analise = Analysis
etapa-arquivos = Files
etapa-salvar = Save
etapa-relatorio = Report
trilho-defeito = Physical fault
trilho-em-andamento = In progress
trilho-pausada = Paused
trilho-parada = Stopped
trilho-encontrados =
    { $n ->
        [one] 1 file found
       *[other] { $n } files found
    }
origem-disco = Source disk
origem-imagem = Disk image
origem-dica = Dunmarrow only reads from this source. Nothing is ever written to it.
modo = Mode
modo-guiado = Guided
modo-tecnico = Technical
versao-testes = Test version

## Disk types

tipo-cartao = Memory card
tipo-pendrive = USB flash drive
tipo-hd-externo = External drive
tipo-ssd = Internal SSD
tipo-interno = Internal disk
bus-virtual = virtual

## Errors (one per backend code)

erro-access-denied = The system did not allow reading this disk. Close Dunmarrow and open it again with administrator rights; the system will ask for your password.
erro-sem-pkexec = This disk can only be read with administrator rights, and the system's password tool that asks for them (pkexec) is not installed. Install the pkexec package (policykit-1 on older systems), then open Dunmarrow again.
erro-device-lost = The disk stopped responding. Check the cable, plug the disk straight into the computer and try again.
erro-not-found = We could not find the disk or the file. It may have been disconnected.
erro-destination-full = The destination disk ran out of space. Free up space or choose another place.
erro-destination-on-source = We cannot write to the disk we are rescuing. Choose another disk.
erro-invalid = This file does not look like a valid disk image.
erro-unreadable = We could not read the structure of this partition.
erro-no-scan = The analysis was lost. Go back and analyze the image again.
erro-io = Something went wrong while reading or writing.
erro-access-denied-pasta = The system does not allow Dunmarrow to write in this folder. Choose another folder, for example one in your home folder.
erro-access-denied-imagem = The system did not allow reading this disk image. Choose an image your user account can read, or copy it into your home folder first.

## 1. Disk

disco-titulo = Which disk holds your files?
disco-lead = Choose the disk, memory card or flash drive your files went missing from. First we only check its health; nothing is written to it.
disco-lista = Connected disks
disco-procurando = Looking for disks…
disco-nenhum = No disk found. Connect the disk, wait a few seconds and click “Refresh the list”.
disco-sem-admin = Dunmarrow is not running with administrator rights, so it cannot read disks. Close it and open it again; the system will ask for your password.
disco-sem-pkexec = Dunmarrow cannot read disks: the system's password tool (pkexec) is not installed, so administrator rights cannot be asked for. Install the pkexec package (policykit-1 on older systems), then open Dunmarrow again.
disco-usados = { $tamanho } used
disco-sem-letra = not mounted
disco-sistema = System disk
disco-sistema-aviso = This computer's system runs from this disk and keeps writing to it, which can overwrite deleted files. If the files matter, shut the computer down and rescue this disk from another computer.
disco-nao-achou = Is your disk not listed?
disco-atualizar = Refresh the list
disco-ja-tenho-imagem = I already have a disk image
disco-imagem-titulo = Open a disk image
disco-imagem-filtro = Disk images
disco-selecione = Select a disk to continue
disco-so-leitura = Read-only: nothing will be written to this disk
disco-verificar = Check the disk
promessa-leitura = Read-only
promessa-leitura-d = We never write anything to the disk you are rescuing.
promessa-ver = See before you save
promessa-ver-d = You see the files we find and choose which ones to save.
promessa-pausar = Pause at any time
promessa-pausar-d = You can stop and carry on later from where you left off.

## 2. Health

saude-testando = Checking { $disco }
saude-testando-lead = We read small samples spread across the disk to see how it responds. This takes a short while and writes nothing.
saude-pontos = { $feitos } of { $total } points read
saude-so-leitura = Read-only: the test writes nothing
saude-erro-titulo = We could not check the disk
saude-resultado = Health check result
saude-semaforo-green = Green light: the disk is reading well
saude-semaforo-amber = Amber light: the disk is slow
saude-semaforo-red = Red light: physical fault
saude-chip-healthy = Healthy
saude-chip-slow = Slow
saude-chip-failing = Physical fault
saude-titulo-healthy = This disk is reading well
saude-titulo-slow = This disk is reading slowly in some places
saude-titulo-failing = This disk shows signs of a physical fault
saude-sumiu-titulo = The disk stopped responding during the test
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Every point was read without errors and at normal speed. The files were probably deleted or the disk was formatted, and that has good chances of recovery.
saude-texto-slow = Every point was read, but some took very long. It may be early wear. We will copy in fragile disk mode, with extra care.
saude-texto-failing = Some points could not be read. A lot can still be recovered, but every read wears the disk further.
saude-sumiu = This usually happens with a bad cable, not enough power on the USB port, or a faulty disk. Plug it straight into the computer and try again.
saude-met-erros = Points with errors
saude-met-erros-h =
    { $n ->
        [one] of 1 point tested
       *[other] of { $n } points tested
    }
saude-met-lentas = Slow reads
saude-met-lentas-h = over 1.5 s per point
saude-met-leitura = Read speed
saude-met-leitura-h = average of the reads that worked
saude-met-tempo = Copy time
saude-met-tempo-h = estimate for copying the whole disk
saude-detalhes = Technical details
saude-d-caminho = Device
saude-d-serie = Serial number
saude-d-amostras = Samples read
saude-d-mais-lenta = Slowest read
saude-nota-copia = Before looking for files, we will make a safe copy of the whole disk. From then on we work only from the copy, sparing the original.
saude-o-que-fazer = What to do now
saude-continuar = Continue to the copy
saude-texto-smart-bad = The test points were read, but the disk itself records damage. A lot can still be recovered, but every read wears the disk further.
saude-met-tempo-incerto = cannot be estimated: some points could not be read

## 2a. The disk's own health record (S.M.A.R.T.)

smart-titulo = The disk's health record (S.M.A.R.T.)
smart-chip-good = No warnings
smart-chip-attention = Attention
smart-chip-bad = Damage recorded
smart-ok = The disk records no problems.
smart-horas = Powered on
smart-temp = Temperature
smart-f-past-threshold = “{ $nome }” has passed the failure limit set by the maker.
smart-f-reallocated =
    { $n ->
        [one] 1 faulty sector has already been replaced by a spare.
       *[other] { $n } faulty sectors have already been replaced by spares.
    }
smart-f-pending =
    { $n ->
        [one] 1 sector could not be read and is waiting to be replaced.
       *[other] { $n } sectors could not be read and are waiting to be replaced.
    }
smart-f-uncorrectable =
    { $n ->
        [one] The disk recorded 1 read error it could not correct.
       *[other] The disk recorded { $n } read errors it could not correct.
    }
smart-f-cable =
    { $n ->
        [one] 1 transfer error. This is usually the cable, the USB port or the enclosure, not the disk.
       *[other] { $n } transfer errors. This is usually the cable, the USB port or the enclosure, not the disk.
    }
smart-f-media-errors =
    { $n ->
        [one] The disk recorded 1 data error.
       *[other] The disk recorded { $n } data errors.
    }
smart-f-nvme-critical = The disk raised a critical health warning.
smart-f-spare-low = The SSD's spare blocks are below the minimum ({ $n }%).
smart-f-worn = The SSD has used { $n }% of the life its maker expects.
smart-f-hot = The disk is hot ({ $n } °C). If you can, move it somewhere with airflow.
smart-indisponivel-not-supported = This kind of disk has no health record. That is normal for USB flash drives and memory cards.
smart-indisponivel-bridge = This disk's USB enclosure does not pass on the health record. The read test above still applies.
smart-indisponivel-disabled = The health record is switched off on this disk, and we do not change that setting.
smart-indisponivel-invalid = The disk answered with a health record that does not check out, so we do not use it.
smart-indisponivel-access-denied = To read the health record, Dunmarrow needs administrator rights; the system asks for your password when Dunmarrow opens.
smart-indisponivel-io = We could not read this disk's health record.
smart-col-item = Item
smart-col-valor = Value
smart-col-pior = Worst
smart-col-limite = Threshold
smart-col-bruto = Raw

## 2b. Physical fault alert and lab

alerta-titulo = This disk has a physical fault
alerta-texto = The test could not read { $erros } of { $total } points.
alerta-texto-smart = The disk itself records: { $motivo }
alerta-risco = Every further read can make the fault worse. If the files matter, the safest choice is to stop now and take the disk to a recovery lab.
alerta-opcao-1 = Recommended
alerta-opcao-2 = Other option
alerta-lab-titulo = Take it to a lab
alerta-lab-texto = A lab has equipment made for reading failing disks and, if needed, opens the disk in a clean room. It is the best chance of getting everything back.
alerta-preco-tipico = Typical price
alerta-preco = $300 to $2,000
alerta-preco-nota = It depends on the fault and the disk. Ask for a quote first; many labs charge nothing if they recover nothing.
alerta-lab-botao = Prepare for the lab
alerta-sozinho-titulo = Try it yourself
alerta-sozinho-texto = We copy the disk in fragile disk mode: the easy areas first, the hard ones later, without insisting. This works well in many cases, but it can make the fault worse.
alerta-consentimento = I understand that going on can worsen the disk's condition and make a lab's work harder later.
alerta-continuar-fragil = Continue in fragile disk mode
alerta-registro = Your choice is recorded in the report, with the date and time.
alerta-nada-gravado = Nothing has been written to the disk so far
lab-titulo = Taking the disk to a lab
lab-lead = These steps protect what can still be recovered. The diagnosis report helps the lab understand the case.
lab-passo-1 = Disconnect the disk
lab-passo-1-d = Eject it safely and do not plug it in again: each time it powers on, the fault can get worse.
lab-passo-2 = Store it carefully
lab-passo-2-d = In an antistatic bag or wrapped in paper, away from heat, magnets and knocks.
lab-passo-3 = Save the diagnosis report
lab-passo-3-d = Use the button below and bring the file along with the disk, on a flash drive or printed.
lab-passo-4 = Ask for quotes
lab-passo-4-d = Compare two or three labs. Do not let anyone open the disk outside a clean room.
lab-perguntas = Questions to ask the lab
lab-pergunta-1 = Do you have a clean room?
lab-pergunta-2 = Is the quote free?
lab-pergunta-3 = Do you charge if nothing is recovered?
lab-pergunta-4 = How and when do I get my files back?
lab-salvar = Save the diagnosis report
lab-salvar-titulo = Where to save the diagnosis report
lab-arquivo = Dunmarrow diagnosis
lab-salvo = Report saved:

## 3. Safe copy

destino-titulo = Where should the disk's copy go?
destino-lead = We will copy the whole disk ({ $tamanho }) into an image file on another disk. Then we look for your files in that copy, sparing the original.
destino-livres = { $tamanho } free
destino-sem-espaco = not enough space
destino-no-disco = On the disk being rescued
destino-sem-acesso = The system does not allow writing here
destino-removivel = removable
destino-outra-pasta = Choose another folder…
destino-escolher = Choose where to keep the disk's copy
destino-de = From
destino-para = To
destino-continuar = A partial copy of this disk is already here ({ $pct } copied). We will carry on from where it stopped.
destino-ja-completa = A complete copy of this disk is already here. It will be used without copying everything again.
destino-continua-aqui = continues the copy already here, { $tamanho } left
destino-fragil = Fragile disk mode: we copy the easy areas first and leave the hard ones for last, without insisting on them.
destino-botao = Start the copy
destino-botao-continuar = Continue the copy
copia-modo-fragil = Fragile disk mode
copia-fase-1 = Copying the disk
copia-fase-2 = Going back to the problem areas
copia-fase-3 = Reading sector by sector
copia-lead-1 = First we copy everything that reads easily. Problem areas are left for later.
copia-lead-2 = Now we go back to the edges of the problem areas to save what can still be read.
copia-lead-3 = Last, we read what lies between the faults sector by sector, to save every piece that still responds.
copia-etapa-1 = Quick pass
copia-etapa-2 = Edges of the faults
copia-etapa-3 = Sector by sector
copia-etapa-3-fragil = not done in fragile disk mode
copia-pausada = Copy paused
copia-sumiu-titulo = The disk stopped responding
copia-cheio-titulo = The destination is full
copia-copiado = Copied
copia-de = of { $tamanho }
copia-restante = Time left
copia-ultima = Latest read
copia-agora = just now
copia-problema = With problems
copia-areas =
    { $n ->
        [one] 1 area
       *[other] { $n } areas
    }
copia-enquanto = While the copy runs
copia-dica-1 = Keep the computer on and do not let it go to sleep.
copia-dica-2 = Do not touch the cable or the disk. If the disk disconnects, the copy carries on from where it stopped.
copia-dica-3 = It can take hours. You do not need to watch: progress is saved as it goes.
copia-erros-leitura = read errors
copia-sumiu = The disk stopped responding. What was copied so far is kept. Check the cable, plug the disk straight into the computer and click Continue.
copia-cheio = The destination disk ran out of space. What was copied so far is kept. Free up space on it and click Continue.
copia-cheio-ainda = The destination is still full, so the copy could not go on. Free up more space on it and click Continue, or go back and choose another place.
copia-parar-lab = Stop and take it to a lab
copia-continua-depois = The copy carries on from where it stopped.
mapa-titulo = Disk map
mapa-escala = each square ≈ { $tamanho }
mapa-passe-mouse = Point at the map to see details
mapa-bloco = Block { $n } · { $de } to { $ate } · { $estado }
mapa-ok = Copied
mapa-skip = With problems, we will try again
mapa-bad = Could not be read
mapa-unread = Not read yet
mapa-lendo = Reading now

## 4. Analysis

analise-titulo = Looking for your files
analise-titulo-copia = Copy done. Looking for your files
analise-pronto =
    { $n ->
        [one] We found 1 file
       *[other] We found { $n } files
    }
analise-vazio-titulo = We found no files
analise-erro-titulo = The analysis could not finish
analise-lead-copia = We copied { $pct } of the disk. Now we look for your files in the copy, without touching the original disk.
analise-lead-imagem = We are reading the disk image to rebuild folders and names. Nothing is written to it.
analise-etapa-1 = Reading the disk structure
analise-etapa-2 = Rebuilding folders and names
analise-etapa-3 = Checking each file against the copy's map
analise-particoes =
    { $n ->
        [one] 1 partition ({ $fs })
       *[other] { $n } partitions ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] 1 folder
       *[other] { $n } folders
    }
analise-conferidos =
    { $n ->
        [one] 1 file checked
       *[other] { $n } files checked
    }
analise-sem-mapa = no copy map
analise-danificados =
    { $n ->
        [one] 1 file has parts in areas of the disk that could not be read. It is marked in the list.
       *[other] { $n } files have parts in areas of the disk that could not be read. They are marked in the list.
    }
analise-incompletos =
    { $n ->
        [one] 1 file or folder could only be read in part: some of its contents may be missing from the list or from the saved files. Everything that could be read is shown.
       *[other] { $n } files or folders could only be read in part: some of their contents may be missing from the list or from the saved files. Everything that could be read is shown.
    }
analise-pastas-incompletas = Some folders could not be read whole, so files in them may be missing from the list. The deep search can still find photos, videos and documents by their content.
analise-apagados =
    { $n ->
        [one] We also found 1 deleted file. It is in the “{ $pasta }” folder and starts unselected, because deleted files have often been overwritten already.
       *[other] We also found { $n } deleted files. They are in the “{ $pasta }” folder and start unselected, because they have often been overwritten already.
    }
analise-nao-suportadas =
    { $n ->
        [one] 1 partition uses a format we cannot read yet ({ $fs }).
       *[other] { $n } partitions use formats we cannot read yet ({ $fs }).
    }
fs-desconhecido = unrecognized format
analise-formato-outro = This disk uses a format we cannot read ({ $fs }): a Linux or Mac disk, for example. The files on it are probably intact, and the deep search can still find photos and documents by their content.
analise-nao-abertas =
    { $n ->
        [one] 1 partition could not be read ({ $fs }): its structure may be damaged.
       *[other] { $n } partitions could not be read ({ $fs }): their structure may be damaged.
    }
analise-vazio = The disk structure was not found: it may have been formatted or be badly damaged. The deep search looks for photos, videos and documents by their content, without relying on the structure.
analise-poucos-minutos = This usually takes a few minutes.
analise-original-livre = The original disk is no longer needed: from here on everything works from the copy.
analise-ver = See the files
analise-vazio-volume = We found the disk's structure, but it lists no files, not even deleted ones: the disk may have been formatted. The deep search looks for photos, videos and documents by their content, without relying on the structure.
analise-titulo-profunda = Deep search in progress
analise-lead-profunda = We are going through the whole copy looking for photos, videos and documents by their content. Files found this way do not keep their original names.
analise-etapa-4 = Looking for files by their content
analise-profunda-progresso = { $pct } · { $n } found
analise-profunda-oferta = Want to look further? The deep search finds photos, videos and documents by their content, even without the disk's structure. It can take a long time.
analise-profunda-botao = Run a deep search
analise-profunda-parar = Stop the deep search
analise-profunda-demora = The deep search can take hours. You can stop it at any time and keep what was found.
analise-profunda-achou =
    { $n ->
        [one] The deep search found 1 file by its content. It is in the “{ $pasta }” folder with a numbered name, because its original name was lost.
       *[other] The deep search found { $n } files by their content. They are in the “{ $pasta }” folder with numbered names, because their original names were lost.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] The deep search found 1 file by its content. It is in the “{ $pasta }” folder with a numbered name, because its original name is kept in a format we cannot read.
       *[other] The deep search found { $n } files by their content. They are in the “{ $pasta }” folder with numbered names, because their original names are kept in a format we cannot read.
    }
analise-profunda-nada = The deep search found no other files.
analise-profunda-parada = The deep search was stopped at { $pct } of the disk. We show what was found up to there.
analise-profunda-vazio = Not even the deep search found files. The disk may have been overwritten or be encrypted (with BitLocker or LUKS, for example). Keep the copy and, if the files matter, talk to a recovery lab.
tipo-todos = All
tipo-photo = Photos
tipo-video = Videos
tipo-document = Documents
tipo-other = Others
analise-particoes-nenhuma = no readable structure

## 5. Files

arquivos-titulo =
    { $n ->
        [one] 1 file found
       *[other] { $n } files found
    }
arquivos-chip = Browsing only: nothing on the disk changes
arquivos-pastas = Folders
arquivos-buscar = Search by name
arquivos-busca-nada = Nothing in this folder has “{ $busca }” in its name.
arquivos-buscar-tudo = Search the whole disk
arquivos-grade = Grid view
arquivos-lista = List view
arquivos-na-pasta =
    { $n ->
        [one] 1 file in this folder
       *[other] { $n } files in this folder
    }
arquivos-resultados =
    { $n ->
        [one] 1 result
       *[other] { $n } results
    }
arquivos-marcar-tudo = Select all
arquivos-desmarcar-tudo = Deselect all
arquivos-marcar-pasta = Select the folder “{ $nome }”
arquivos-mais = Show more ({ $n } left)
arquivos-selecionados =
    { $n ->
        [one] file selected
       *[other] files selected
    }
arquivos-resumo = { $integros } intact · { $problemas } with faults
arquivos-resumo-sem-mapa = Without a copy map we cannot tell whether each file is whole.
arquivos-salvar = Save the selected files
col-nome = Name
col-pasta = Folder
col-tamanho = Size
col-situacao = Status
col-data = Modified
estado-intact = Intact
estado-damaged = Damaged
estado-partial = Partial
estado-unchecked = Not checked
estado-intact-dica = All of this file's data was copied from the disk.
estado-damaged-dica = Part of this file was in an area of the disk that could not be read. It will be saved with that part blank.
estado-partial-dica = The disk only says where this file begins. It will be saved as far as possible.
estado-unchecked-dica = The image has no copy map, so we cannot tell whether this file is whole.

## 6. Save

salvar-titulo = Where should the files go?
salvar-lead =
    { $n ->
        [one] You are saving 1 file ({ $tamanho }). Choose a place on another disk, never on the disk being rescued.
       *[other] You are saving { $n } files ({ $tamanho }). Choose a place on another disk, never on the disk being rescued.
    }
salvar-escolher = Choose where to save the files
salvar-destino = The files go to
salvar-outro-disco = On another disk
salvar-botao = Save the files
salvando-titulo = Saving your files
salvando-pausado = Saving paused
salvando-cheio-titulo = The destination is full
salvando-lead = Each chosen file is copied to the destination. Nothing is written to the source disk.
salvando-arquivos = Files
salvando-dados = Data
salvando-de = { $feitos } of { $total }
salvando-cheio = The destination ran out of space. The files saved so far are still there. Free up space and click Continue, or go back and choose another place.
salvando-nota = You can pause at any time: when you continue, files already saved are not copied again.

## 7. Report

rel-pronto = Done! Your files are saved
rel-onde =
    { $n ->
        [one] 1 file is in { $pasta }
       *[other] { $n } files are in { $pasta }
    }
rel-salvos = Files saved
rel-ja-salvos = already saved: { $n }
rel-com-falhas = With faults
rel-com-falhas-h = damaged, partial or not written
rel-disco-lido = Disk read
rel-ilegiveis = { $tamanho } unreadable
rel-de-imagem = from an existing image
rel-duracao = Time taken
rel-titulo = Recovery report
rel-saude-titulo = Disk diagnosis report
rel-arquivo = Dunmarrow report
rel-data = Date
rel-disco = Disk
rel-saude = Health
rel-smart = S.M.A.R.T. record
rel-modo = Access mode
rel-consentimento = Risk consent
rel-copia = Safe copy
rel-imagem = Image
rel-arquivos-salvos = Files saved
rel-profunda = Deep search
rel-profunda-valor =
    { $n ->
        [one] 1 file found by content ({ $pct } of the disk)
       *[other] { $n } files found by content ({ $pct } of the disk)
    }
rel-destino = Destination
rel-verificacao = Verification
rel-verificacao-mapa = each file checked against the copy's map
rel-verificacao-sem-mapa = image without copy map
rel-relatorio = Report
rel-falharam =
    { $n ->
        [one] 1 file could not be written.
       *[other] { $n } files could not be written.
    }
rel-nao-use = Stop using “{ $disco }”. It has a physical fault that can get worse with every use. Keep it: a lab may still recover what is missing.
rel-imagem-guardada = The disk image is still at { $caminho }. Keep it until you have checked the saved files: with it you can try again without touching the disk.
rel-outro-disco = Recover another disk
rel-abrir-pasta = Open the folder
rel-salvos-com-falhas =
    { $n ->
        [one] 1 file was saved with faults: part of it could not be read, so it may open with blank parts or end early.
       *[other] { $n } files were saved with faults: parts of them could not be read, so they may open with blank parts or end early.
    }
rel-pastas-incompletas = Folders that could not be read whole (files may be missing from them)
rel-e-mais =
    { $n ->
        [one] … and 1 more file
       *[other] … and { $n } more files
    }
rel-com-falhas-onde = listed in “{ $nome }”
rel-e-mais-relatorio =
    { $n ->
        [one] … and 1 more in the report
       *[other] … and { $n } more in the report
    }

## Version

lic-versao = Version { $versao }
