### Dunmarrow: testi dell’interfaccia in italiano.
### Il catalogo di riferimento è pt-BR: stessi identificativi, stesse variabili,
### stesse sezioni nello stesso ordine.

## Generale

arquivos-n =
    { $n ->
        [one] { $n } file
       *[other] { $n } file
    }
voltar = Indietro
continuar = Continua
cancelar = Annulla
pausar = Pausa
abrir = Apri
tentar-de-novo = Riprova
so-leitura = sola lettura
passo = Passo { $n } di 7
particao = Partizione { $n }
pasta-apagados = Eliminati
pasta-sem-pasta = Senza cartella di origine
pasta-recuperados = Recuperati da Dunmarrow
pasta-conteudo = Trovati in base al contenuto
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = quasi finito
eta-calculando = calcolo in corso…
eta-menos-minuto = meno di un minuto
eta-minutos = circa { $m } min
eta-horas = tra { $lo } e { $hi } ore
abrir-falhou = L’ambiente desktop non è riuscito ad aprire l’elemento. Lo trovi qui:

## Barra del titolo e percorso dei passi

tb-tema = Tema chiaro o scuro
tb-idioma = Lingua
tb-minimizar = Riduci a icona
tb-maximizar = Ingrandisci
tb-fechar = Chiudi
trilho-titulo = Il tuo recupero
etapa-disco = Disco
etapa-saude = Salute del disco
etapa-copia = Copia sicura
etapa-analise = Analisi
etapa-arquivos = File
etapa-salvar = Salvataggio
etapa-relatorio = Rapporto
trilho-defeito = Guasto fisico
trilho-em-andamento = In corso
trilho-pausada = In pausa
trilho-parada = Interrotta
trilho-encontrados =
    { $n ->
        [one] { $n } file trovato
       *[other] { $n } file trovati
    }
origem-disco = Disco di origine
origem-imagem = Immagine del disco
origem-dica = Dunmarrow legge soltanto da questa origine. Non vi scrive mai nulla.
modo = Modalità
modo-guiado = Guidata
modo-tecnico = Tecnica
versao-testes = Versione di prova

## Tipi di disco

tipo-cartao = Scheda di memoria
tipo-pendrive = Chiavetta USB
tipo-hd-externo = Disco esterno
tipo-ssd = SSD interno
tipo-interno = Disco interno
bus-virtual = virtuale

## Errori (uno per codice del programma)

erro-access-denied = Il sistema non ha consentito la lettura di questo disco. Chiudi Dunmarrow e riaprilo con i diritti di amministratore; il sistema ti chiederà la password.
erro-sem-pkexec = Questo disco si può leggere solo con i diritti di amministratore, e lo strumento del sistema che li richiede con la password (pkexec) non è installato. Installa il pacchetto pkexec (policykit-1 sui sistemi meno recenti), poi riapri Dunmarrow.
erro-device-lost = Il disco ha smesso di rispondere. Controlla il cavo, collega il disco direttamente al computer e riprova.
erro-not-found = Non abbiamo trovato il disco o il file. Potrebbe essere stato scollegato.
erro-destination-full = Il disco di destinazione ha esaurito lo spazio. Libera spazio o scegli un’altra posizione.
erro-destination-on-source = Non possiamo scrivere sul disco che stiamo recuperando. Scegli un altro disco.
erro-invalid = Questo file non sembra un’immagine disco valida.
erro-unreadable = Non siamo riusciti a leggere la struttura di questa partizione.
erro-no-scan = L’analisi è andata persa. Torna indietro e analizza di nuovo l’immagine.
erro-io = Qualcosa non ha funzionato durante una lettura o una scrittura.
erro-access-denied-pasta = Il sistema non consente a Dunmarrow di scrivere in questa cartella. Scegli un’altra cartella, per esempio una nella tua cartella personale.
erro-access-denied-imagem = Il sistema non ha consentito la lettura di questa immagine disco. Scegli un’immagine che il tuo account utente possa leggere, oppure copiala prima nella tua cartella personale.

## 1. Disco

disco-titulo = Su quale disco si trovano i tuoi file?
disco-lead = Scegli il disco, la scheda o la chiavetta da cui sono spariti i file. Per prima cosa ne verifichiamo soltanto la salute; non vi viene scritto nulla.
disco-lista = Dischi collegati
disco-procurando = Ricerca dei dischi…
disco-nenhum = Nessun disco trovato. Collega il disco, attendi qualche secondo e fai clic su «Aggiorna l’elenco».
disco-sem-admin = Dunmarrow non è in esecuzione con i diritti di amministratore e perciò non può leggere i dischi. Chiudilo e riaprilo; il sistema ti chiederà la password.
disco-sem-pkexec = Dunmarrow non può leggere i dischi: lo strumento del sistema che chiede la password (pkexec) non è installato, quindi non si possono ottenere i diritti di amministratore. Installa il pacchetto pkexec (policykit-1 sui sistemi meno recenti), poi riapri Dunmarrow.
disco-usados = { $tamanho } in uso
disco-sem-letra = non montato
disco-sistema = Disco di sistema
disco-sistema-aviso = Il sistema di questo computer funziona da questo disco e continua a scriverci, il che può sovrascrivere i file eliminati. Se i file sono importanti, spegni il computer e recupera questo disco da un altro computer.
disco-nao-achou = Non vedi il tuo disco?
disco-atualizar = Aggiorna l’elenco
disco-ja-tenho-imagem = Ho già un’immagine del disco
disco-imagem-titulo = Apri un’immagine disco
disco-imagem-filtro = Immagini disco
disco-selecione = Seleziona un disco per continuare
disco-so-leitura = Sola lettura: su questo disco non verrà scritto nulla
disco-verificar = Verifica il disco
promessa-leitura = Sola lettura
promessa-leitura-d = Non scriviamo mai nulla sul disco che stai recuperando.
promessa-ver = Guarda prima di salvare
promessa-ver-d = Vedi i file trovati e scegli quali salvare.
promessa-pausar = Metti in pausa quando vuoi
promessa-pausar-d = Puoi fermarti e riprendere più tardi da dove avevi lasciato.

## 2. Salute del disco

saude-testando = Verifica di { $disco }
saude-testando-lead = Leggiamo piccole porzioni sparse sul disco per vedere come risponde. Ci vuole poco e non viene scritto nulla.
saude-pontos = { $feitos } punti letti su { $total }
saude-so-leitura = Sola lettura: il test non scrive nulla
saude-erro-titulo = Non è stato possibile verificare il disco
saude-resultado = Esito della verifica
saude-semaforo-green = Luce verde: il disco si legge bene
saude-semaforo-amber = Luce gialla: il disco è lento
saude-semaforo-red = Luce rossa: guasto fisico
saude-chip-healthy = Sano
saude-chip-slow = Lento
saude-chip-failing = Guasto fisico
saude-titulo-healthy = Questo disco si legge bene
saude-titulo-slow = Questo disco è lento a leggere in alcuni punti
saude-titulo-failing = Questo disco mostra segni di un guasto fisico
saude-sumiu-titulo = Il disco ha smesso di rispondere durante il test
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Tutti i punti sono stati letti senza errori e a velocità normale. Probabilmente i file sono stati eliminati o il disco è stato formattato, e in questi casi le probabilità di recupero sono buone.
saude-texto-slow = Tutti i punti sono stati letti, ma alcuni hanno richiesto molto tempo. Potrebbe essere un’usura iniziale. Copieremo in modalità disco fragile, con particolare cautela.
saude-texto-failing = Non è stato possibile leggere alcuni punti. Si può ancora recuperare molto, ma ogni lettura consuma il disco un po’ di più.
saude-sumiu = Di solito succede con un cavo difettoso, una porta USB che non fornisce abbastanza corrente o un disco guasto. Collega il disco direttamente al computer e riprova.
saude-met-erros = Punti con errori
saude-met-erros-h =
    { $n ->
        [one] su { $n } punto verificato
       *[other] su { $n } punti verificati
    }
saude-met-lentas = Letture lente
saude-met-lentas-h = oltre 1,5 s per punto
saude-met-leitura = Velocità di lettura
saude-met-leitura-h = media delle letture riuscite
saude-met-tempo = Tempo di copia
saude-met-tempo-h = stima per copiare l’intero disco
saude-detalhes = Dettagli tecnici
saude-d-caminho = Dispositivo
saude-d-serie = Numero di serie
saude-d-amostras = Campioni letti
saude-d-mais-lenta = Lettura più lenta
saude-nota-copia = Prima di cercare i file, faremo una copia sicura dell’intero disco. Da lì in poi lavoriamo soltanto sulla copia, senza affaticare l’originale.
saude-o-que-fazer = Cosa fare ora
saude-continuar = Prosegui con la copia
saude-texto-smart-bad = I punti di prova sono stati letti, ma il disco stesso registra dei danni. Si può ancora recuperare molto, ma ogni lettura consuma il disco un po’ di più.
saude-met-tempo-incerto = non stimabile: alcuni punti non si sono potuti leggere

## 2a. Registro di salute del disco stesso (S.M.A.R.T.)

smart-titulo = Registro di salute del disco (S.M.A.R.T.)
smart-chip-good = Nessun avviso
smart-chip-attention = Attenzione
smart-chip-bad = Danni registrati
smart-ok = Il disco non registra alcun problema.
smart-horas = Tempo di accensione
smart-temp = Temperatura
smart-f-past-threshold = «{ $nome }» ha superato il limite di guasto fissato dal produttore.
smart-f-reallocated =
    { $n ->
        [one] { $n } settore difettoso è già stato sostituito da un settore di riserva.
       *[other] { $n } settori difettosi sono già stati sostituiti da settori di riserva.
    }
smart-f-pending =
    { $n ->
        [one] { $n } settore risulta illeggibile ed è in attesa di sostituzione.
       *[other] { $n } settori risultano illeggibili e sono in attesa di sostituzione.
    }
smart-f-uncorrectable =
    { $n ->
        [one] Il disco ha registrato { $n } errore di lettura che non è riuscito a correggere.
       *[other] Il disco ha registrato { $n } errori di lettura che non è riuscito a correggere.
    }
smart-f-cable =
    { $n ->
        [one] { $n } errore di trasferimento. Di solito dipende dal cavo, dalla porta USB o dal box esterno, non dal disco.
       *[other] { $n } errori di trasferimento. Di solito dipende dal cavo, dalla porta USB o dal box esterno, non dal disco.
    }
smart-f-media-errors =
    { $n ->
        [one] Il disco ha registrato { $n } errore nei dati.
       *[other] Il disco ha registrato { $n } errori nei dati.
    }
smart-f-nvme-critical = Il disco ha segnalato un avviso critico sulla sua salute.
smart-f-spare-low = I blocchi di riserva dell’SSD sono sotto il minimo ({ $n }%).
smart-f-worn = Usura dell’SSD: { $n }% della vita utile prevista dal produttore.
smart-f-hot = Il disco è caldo ({ $n } °C). Se possibile, spostalo in un luogo più ventilato.
smart-indisponivel-not-supported = Questo tipo di disco non ha un registro di salute. È normale per chiavette USB e schede di memoria.
smart-indisponivel-bridge = Il box USB di questo disco non trasmette il registro di salute. Il test di lettura qui sopra resta valido.
smart-indisponivel-disabled = Il registro di salute è disattivato su questo disco, e noi non modifichiamo questa impostazione.
smart-indisponivel-invalid = Il disco ha risposto con un registro di salute incoerente, quindi non lo usiamo.
smart-indisponivel-access-denied = Per leggere il registro di salute, Dunmarrow ha bisogno dei diritti di amministratore; il sistema ti chiede la password all’apertura di Dunmarrow.
smart-indisponivel-io = Non siamo riusciti a leggere il registro di salute di questo disco.
smart-col-item = Voce
smart-col-valor = Valore
smart-col-pior = Peggiore
smart-col-limite = Soglia
smart-col-bruto = Grezzo

## 2b. Avviso di guasto fisico e laboratorio

alerta-titulo = Questo disco ha un guasto fisico
alerta-texto = Il test non è riuscito a leggere { $erros } dei { $total } punti.
alerta-texto-smart = Il disco stesso registra: { $motivo }
alerta-risco = Ogni nuova lettura può aggravare il guasto. Se i file sono importanti, la scelta più sicura è fermarsi ora e portare il disco in un laboratorio di recupero dati.
alerta-opcao-1 = Consigliato
alerta-opcao-2 = Altra possibilità
alerta-lab-titulo = Portarlo in laboratorio
alerta-lab-texto = Un laboratorio ha attrezzature fatte apposta per leggere i dischi guasti e, se serve, apre il disco in camera bianca. È la possibilità migliore di recuperare tutto.
alerta-preco-tipico = Prezzo indicativo
alerta-preco = da 300 a 2.000 €
alerta-preco-nota = Dipende dal guasto e dal disco. Chiedi prima un preventivo; molti laboratori non fanno pagare nulla se non recuperano nulla.
alerta-lab-botao = Prepararsi per il laboratorio
alerta-sozinho-titulo = Provare per conto proprio
alerta-sozinho-texto = Copiamo il disco in modalità disco fragile: prima le aree facili, poi quelle difficili, senza insistere. In molti casi funziona bene, ma può aggravare il guasto.
alerta-consentimento = Capisco che proseguire può peggiorare lo stato del disco e rendere più difficile, in seguito, il lavoro di un laboratorio.
alerta-continuar-fragil = Continua in modalità disco fragile
alerta-registro = La tua scelta viene annotata nel rapporto, con data e ora.
alerta-nada-gravado = Finora sul disco non è stato scritto nulla
lab-titulo = Come portare il disco in laboratorio
lab-lead = Questi passi proteggono ciò che si può ancora recuperare. Il rapporto di diagnosi aiuta il laboratorio a capire il caso.
lab-passo-1 = Scollega il disco
lab-passo-1-d = Rimuovilo in modo sicuro e non ricollegarlo più: ogni volta che si accende, il guasto può peggiorare.
lab-passo-2 = Conservalo con cura
lab-passo-2-d = In una busta antistatica o avvolto nella carta, lontano da calore, magneti e urti.
lab-passo-3 = Salva il rapporto di diagnosi
lab-passo-3-d = Usa il pulsante qui sotto e porta il file insieme al disco, su una chiavetta USB o stampato.
lab-passo-4 = Chiedi dei preventivi
lab-passo-4-d = Confronta due o tre laboratori. Non permettere a nessuno di aprire il disco fuori da una camera bianca.
lab-perguntas = Domande da fare al laboratorio
lab-pergunta-1 = Avete una camera bianca?
lab-pergunta-2 = Il preventivo è gratuito?
lab-pergunta-3 = Fate pagare se non recuperate nulla?
lab-pergunta-4 = Come e quando riceverò i miei file?
lab-salvar = Salva il rapporto di diagnosi
lab-salvar-titulo = Dove salvare il rapporto di diagnosi
lab-arquivo = Diagnosi Dunmarrow
lab-salvo = Rapporto salvato:

## 3. Copia sicura

destino-titulo = Dove mettere la copia del disco?
destino-lead = Copieremo l’intero disco ({ $tamanho }) in un file immagine su un altro disco. Poi cercheremo i tuoi file in quella copia, senza affaticare l’originale.
destino-livres = { $tamanho } liberi
destino-sem-espaco = spazio insufficiente
destino-no-disco = Sul disco che si sta recuperando
destino-sem-acesso = Il sistema non consente la scrittura qui
destino-removivel = rimovibile
destino-outra-pasta = Scegli un’altra cartella…
destino-escolher = Scegli dove tenere la copia del disco
destino-de = Da
destino-para = A
destino-continuar = Qui c’è già una copia parziale di questo disco ({ $pct } copiato). Riprenderemo da dove si era fermata.
destino-ja-completa = Qui c’è già una copia completa di questo disco. Verrà usata senza ricopiare tutto.
destino-continua-aqui = continua la copia già presente qui, mancano { $tamanho }
destino-fragil = Modalità disco fragile: copiamo prima le aree facili e lasciamo per ultime quelle difficili, senza insistere.
destino-botao = Avvia la copia
destino-botao-continuar = Riprendi la copia
copia-modo-fragil = Modalità disco fragile
copia-fase-1 = Copia del disco in corso
copia-fase-2 = Ritorno sulle aree problematiche
copia-fase-3 = Lettura settore per settore
copia-lead-1 = Prima copiamo tutto ciò che si legge facilmente. Le aree problematiche restano per dopo.
copia-lead-2 = Ora torniamo ai bordi delle aree problematiche per salvare ciò che si può ancora leggere.
copia-lead-3 = Infine leggiamo settore per settore ciò che resta tra i difetti, per salvare ogni frammento che risponde ancora.
copia-etapa-1 = Passata rapida
copia-etapa-2 = Bordi dei difetti
copia-etapa-3 = Settore per settore
copia-etapa-3-fragil = non eseguita in modalità disco fragile
copia-pausada = Copia in pausa
copia-sumiu-titulo = Il disco ha smesso di rispondere
copia-cheio-titulo = La destinazione è piena
copia-copiado = Copiato
copia-de = di { $tamanho }
copia-restante = Tempo rimanente
copia-ultima = Ultima lettura
copia-agora = adesso
copia-problema = Con problemi
copia-areas =
    { $n ->
        [one] { $n } area
       *[other] { $n } aree
    }
copia-enquanto = Mentre la copia procede
copia-dica-1 = Tieni acceso il computer e non lasciarlo andare in sospensione.
copia-dica-2 = Non toccare né il cavo né il disco. Se il disco si scollega, la copia riprende da dove si era fermata.
copia-dica-3 = Può richiedere ore. Non serve restare a guardare: l’avanzamento viene salvato man mano.
copia-erros-leitura = errori di lettura
copia-sumiu = Il disco ha smesso di rispondere. Ciò che è già stato copiato resta al sicuro. Controlla il cavo, collega il disco direttamente al computer e fai clic su Continua.
copia-cheio = Il disco di destinazione ha esaurito lo spazio. Ciò che è già stato copiato resta al sicuro. Libera spazio su quel disco e fai clic su Continua.
copia-cheio-ainda = Il disco di destinazione è ancora pieno, quindi la copia non è potuta proseguire. Libera altro spazio su quel disco e fai clic su Continua, oppure torna indietro e scegli un altro posto.
copia-parar-lab = Interrompi e porta in laboratorio
copia-continua-depois = La copia riprende da dove si era fermata.
mapa-titulo = Mappa del disco
mapa-escala = ogni quadrato ≈ { $tamanho }
mapa-passe-mouse = Passa il mouse sulla mappa per vedere i dettagli
mapa-bloco = Blocco { $n } · da { $de } a { $ate } · { $estado }
mapa-ok = Copiato
mapa-skip = Con problemi, riproveremo
mapa-bad = Illeggibile
mapa-unread = Non ancora letto
mapa-lendo = In lettura ora

## 4. Analisi

analise-titulo = Ricerca dei tuoi file
analise-titulo-copia = Copia completata. Ricerca dei tuoi file
analise-pronto =
    { $n ->
        [one] Abbiamo trovato { $n } file
       *[other] Abbiamo trovato { $n } file
    }
analise-vazio-titulo = Non abbiamo trovato file
analise-erro-titulo = L’analisi non è riuscita a terminare
analise-lead-copia = Copia del disco: { $pct }. Ora cerchiamo i tuoi file nella copia, senza toccare il disco originale.
analise-lead-imagem = Stiamo leggendo l’immagine del disco per ricostruire cartelle e nomi. Non vi viene scritto nulla.
analise-etapa-1 = Lettura della struttura del disco
analise-etapa-2 = Ricostruzione di cartelle e nomi
analise-etapa-3 = Verifica di ogni file con la mappa della copia
analise-particoes =
    { $n ->
        [one] { $n } partizione ({ $fs })
       *[other] { $n } partizioni ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] { $n } cartella
       *[other] { $n } cartelle
    }
analise-conferidos =
    { $n ->
        [one] { $n } file verificato
       *[other] { $n } file verificati
    }
analise-sem-mapa = senza mappa della copia
analise-danificados =
    { $n ->
        [one] { $n } file ha parti in aree del disco che non è stato possibile leggere. È segnalato nell’elenco.
       *[other] { $n } file hanno parti in aree del disco che non è stato possibile leggere. Sono segnalati nell’elenco.
    }
analise-incompletos =
    { $n ->
        [one] { $n } file o cartella è stato letto solo in parte: parte del contenuto potrebbe mancare nell’elenco o nei file salvati. Viene mostrato tutto ciò che si è potuto leggere.
       *[other] { $n } file o cartelle sono stati letti solo in parte: parte del loro contenuto potrebbe mancare nell’elenco o nei file salvati. Viene mostrato tutto ciò che si è potuto leggere.
    }
analise-pastas-incompletas = Alcune cartelle non si sono potute leggere per intero, quindi nell’elenco potrebbero mancare dei file. La ricerca approfondita può ancora trovare foto, video e documenti dal loro contenuto.
analise-apagados =
    { $n ->
        [one] Abbiamo trovato anche { $n } file eliminato. Si trova nella cartella «{ $pasta }» e all’inizio non è selezionato, perché i file eliminati spesso sono già stati sovrascritti.
       *[other] Abbiamo trovato anche { $n } file eliminati. Si trovano nella cartella «{ $pasta }» e all’inizio non sono selezionati, perché spesso sono già stati sovrascritti.
    }
analise-nao-suportadas =
    { $n ->
        [one] { $n } partizione usa un formato che non sappiamo ancora leggere ({ $fs }).
       *[other] { $n } partizioni usano formati che non sappiamo ancora leggere ({ $fs }).
    }
fs-desconhecido = formato non riconosciuto
analise-formato-outro = Questo disco usa un formato che non sappiamo leggere ({ $fs }): per esempio un disco Linux o Mac. I file che contiene sono probabilmente intatti, e la ricerca approfondita può comunque trovare foto e documenti in base al contenuto.
analise-nao-abertas =
    { $n ->
        [one] Non è stato possibile leggere { $n } partizione ({ $fs }): la struttura potrebbe essere danneggiata.
       *[other] Non è stato possibile leggere { $n } partizioni ({ $fs }): la struttura potrebbe essere danneggiata.
    }
analise-vazio = La struttura del disco non è stata trovata: il disco potrebbe essere stato formattato o essere molto danneggiato. La ricerca approfondita cerca foto, video e documenti in base al contenuto, senza dipendere dalla struttura.
analise-poucos-minutos = Di solito richiede pochi minuti.
analise-original-livre = Il disco originale non serve più: da qui in avanti tutto si fa a partire dalla copia.
analise-ver = Vedi i file
analise-vazio-volume = Abbiamo trovato la struttura del disco, ma non contiene alcun file, nemmeno eliminato: il disco potrebbe essere stato formattato. La ricerca approfondita cerca foto, video e documenti in base al contenuto, senza dipendere dalla struttura.
analise-titulo-profunda = Ricerca approfondita in corso
analise-lead-profunda = Stiamo esaminando l’intera copia alla ricerca di foto, video e documenti in base al contenuto. I file trovati in questo modo non conservano il nome originale.
analise-etapa-4 = Ricerca dei file in base al contenuto
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } trovato
       *[other] { $pct } · { $n } trovati
    }
analise-profunda-oferta = Vuoi cercare ancora? La ricerca approfondita trova foto, video e documenti in base al contenuto, anche senza la struttura del disco. Può richiedere parecchio tempo.
analise-profunda-botao = Avvia la ricerca approfondita
analise-profunda-parar = Interrompi la ricerca approfondita
analise-profunda-demora = La ricerca approfondita può durare ore. Puoi interromperla quando vuoi e tenere ciò che è stato trovato.
analise-profunda-achou =
    { $n ->
        [one] La ricerca approfondita ha trovato { $n } file in base al contenuto. Si trova nella cartella «{ $pasta }» con un nome numerato, perché il nome originale è andato perso.
       *[other] La ricerca approfondita ha trovato { $n } file in base al contenuto. Si trovano nella cartella «{ $pasta }» con nomi numerati, perché i nomi originali sono andati persi.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] La ricerca approfondita ha trovato { $n } file in base al contenuto. Si trova nella cartella «{ $pasta }» con un nome numerato, perché il nome originale è conservato in un formato che non sappiamo leggere.
       *[other] La ricerca approfondita ha trovato { $n } file in base al contenuto. Si trovano nella cartella «{ $pasta }» con nomi numerati, perché i nomi originali sono conservati in un formato che non sappiamo leggere.
    }
analise-profunda-nada = La ricerca approfondita non ha trovato altri file.
analise-profunda-parada = La ricerca approfondita è stata interrotta (disco esaminato: { $pct }). Mostriamo ciò che è stato trovato fino a quel punto.
analise-profunda-vazio = Nemmeno la ricerca approfondita ha trovato file. Il disco potrebbe essere stato sovrascritto o essere cifrato (per esempio con BitLocker o LUKS). Conserva la copia e, se i file sono importanti, rivolgiti a un laboratorio di recupero dati.
tipo-todos = Tutti
tipo-photo = Foto
tipo-video = Video
tipo-document = Documenti
tipo-other = Altri
analise-particoes-nenhuma = nessuna struttura leggibile

## 5. File

arquivos-titulo =
    { $n ->
        [one] { $n } file trovato
       *[other] { $n } file trovati
    }
arquivos-chip = Solo consultazione: sul disco non cambia nulla
arquivos-pastas = Cartelle
arquivos-buscar = Cerca per nome
arquivos-busca-nada = Nessun elemento di questa cartella contiene «{ $busca }» nel nome.
arquivos-buscar-tudo = Cerca in tutto il disco
arquivos-grade = Vista a griglia
arquivos-lista = Vista a elenco
arquivos-na-pasta =
    { $n ->
        [one] { $n } file in questa cartella
       *[other] { $n } file in questa cartella
    }
arquivos-resultados =
    { $n ->
        [one] { $n } risultato
       *[other] { $n } risultati
    }
arquivos-marcar-tudo = Seleziona tutto
arquivos-desmarcar-tudo = Deseleziona tutto
arquivos-marcar-pasta = Seleziona la cartella «{ $nome }»
arquivos-mais =
    { $n ->
        [one] Mostra altri ({ $n } rimanente)
       *[other] Mostra altri ({ $n } rimanenti)
    }
arquivos-selecionados =
    { $n ->
        [one] file selezionato
       *[other] file selezionati
    }
arquivos-resumo = Integri: { $integros } · con difetti: { $problemas }
arquivos-resumo-sem-mapa = Senza mappa della copia non si può sapere se ogni file è integro.
arquivos-salvar = Salva i file selezionati
col-nome = Nome
col-pasta = Cartella
col-tamanho = Dimensione
col-situacao = Stato
col-data = Modificato il
estado-intact = Integro
estado-damaged = Danneggiato
estado-partial = Parziale
estado-unchecked = Non verificato
estado-intact-dica = Tutti i dati di questo file sono stati copiati dal disco.
estado-damaged-dica = Una parte di questo file si trovava in un’area del disco che non è stato possibile leggere. Verrà salvato con quella parte vuota.
estado-partial-dica = Il disco indica soltanto dove inizia questo file. Verrà salvato fin dove possibile.
estado-unchecked-dica = L’immagine non ha una mappa della copia, quindi non si può sapere se questo file è integro.

## 6. Salvataggio

salvar-titulo = Dove salvare i file?
salvar-lead =
    { $n ->
        [one] Stai per salvare { $n } file ({ $tamanho }). Scegli una posizione su un altro disco, mai sul disco che si sta recuperando.
       *[other] Stai per salvare { $n } file ({ $tamanho }). Scegli una posizione su un altro disco, mai sul disco che si sta recuperando.
    }
salvar-escolher = Scegli dove salvare i file
salvar-destino = I file andranno in
salvar-outro-disco = Su un altro disco
salvar-botao = Salva i file
salvando-titulo = Salvataggio dei tuoi file
salvando-pausado = Salvataggio in pausa
salvando-cheio-titulo = La destinazione è piena
salvando-lead = Ogni file scelto viene copiato nella destinazione. Sul disco di origine non viene scritto nulla.
salvando-arquivos = File
salvando-dados = Dati
salvando-de = { $feitos } di { $total }
salvando-cheio = La destinazione ha esaurito lo spazio. I file già salvati restano lì. Libera spazio e fai clic su Continua, oppure torna indietro e scegli un’altra posizione.
salvando-nota = Puoi mettere in pausa quando vuoi: alla ripresa, i file già salvati non vengono copiati di nuovo.

## 7. Rapporto

rel-pronto = Fatto! I tuoi file sono stati salvati
rel-onde =
    { $n ->
        [one] { $n } file si trova in { $pasta }
       *[other] { $n } file si trovano in { $pasta }
    }
rel-salvos = File salvati
rel-ja-salvos = già salvati: { $n }
rel-com-falhas = Con difetti
rel-com-falhas-h = danneggiati, parziali o non scritti
rel-disco-lido = Disco letto
rel-ilegiveis = { $tamanho } illeggibili
rel-de-imagem = da un’immagine
rel-duracao = Durata
rel-titulo = Rapporto di recupero
rel-saude-titulo = Rapporto di diagnosi del disco
rel-arquivo = Rapporto Dunmarrow
rel-data = Data
rel-disco = Disco
rel-saude = Salute
rel-smart = Registro S.M.A.R.T.
rel-modo = Modalità di accesso
rel-consentimento = Accettazione del rischio
rel-copia = Copia sicura
rel-imagem = Immagine
rel-arquivos-salvos = File salvati
rel-profunda = Ricerca approfondita
rel-profunda-valor =
    { $n ->
        [one] { $n } file trovato in base al contenuto ({ $pct } del disco)
       *[other] { $n } file trovati in base al contenuto ({ $pct } del disco)
    }
rel-destino = Destinazione
rel-verificacao = Verifica
rel-verificacao-mapa = ogni file verificato con la mappa della copia
rel-verificacao-sem-mapa = immagine senza mappa della copia
rel-relatorio = Rapporto
rel-falharam =
    { $n ->
        [one] Non è stato possibile scrivere { $n } file.
       *[other] Non è stato possibile scrivere { $n } file.
    }
rel-nao-use = Non usare più il disco «{ $disco }». Ha un guasto fisico che può peggiorare a ogni utilizzo. Conservalo: un laboratorio potrebbe ancora recuperare ciò che manca.
rel-imagem-guardada = L’immagine del disco si trova ancora in { $caminho }. Conservala finché non avrai verificato i file salvati: con essa potrai riprovare senza toccare il disco.
rel-outro-disco = Recupera un altro disco
rel-abrir-pasta = Apri la cartella
rel-salvos-com-falhas =
    { $n ->
        [one] { $n } file è stato salvato con difetti: una parte non si è potuta leggere, quindi potrebbe aprirsi con parti vuote o essere incompleto.
       *[other] { $n } file sono stati salvati con difetti: alcune parti non si sono potute leggere, quindi potrebbero aprirsi con parti vuote o essere incompleti.
    }
rel-pastas-incompletas = Cartelle che non si sono potute leggere per intero (potrebbero mancare dei file)
rel-e-mais =
    { $n ->
        [one] … e { $n } altro file
       *[other] … e altri { $n } file
    }
rel-com-falhas-onde = elencati in «{ $nome }»
rel-e-mais-relatorio =
    { $n ->
        [one] … e { $n } altro file nel rapporto
       *[other] … e altri { $n } file nel rapporto
    }

## Versione

lic-versao = Versione { $versao }
