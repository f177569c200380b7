### Dunmarrow : textes de l’interface en français.
### Le catalogue pt-BR est la référence : chaque identifiant y existe avec les mêmes variables.

## Général

arquivos-n =
    { $n ->
        [one] { $n } fichier
       *[other] { $n } fichiers
    }
voltar = Retour
continuar = Continuer
cancelar = Annuler
pausar = Mettre en pause
abrir = Ouvrir
tentar-de-novo = Réessayer
so-leitura = lecture seule
passo = Étape { $n } sur 7
particao = Partition { $n }
pasta-apagados = Supprimés
pasta-sem-pasta = Sans dossier d’origine
pasta-recuperados = Récupérés par Dunmarrow
pasta-conteudo = Trouvés par leur contenu
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = presque fini
eta-calculando = calcul en cours…
eta-menos-minuto = moins d’une minute
eta-minutos = environ { $m } min
eta-horas = entre { $lo } et { $hi } heures

## Barre de titre et étapes

tb-tema = Thème clair ou sombre
tb-idioma = Langue
tb-minimizar = Réduire
tb-maximizar = Agrandir
tb-fechar = Fermer
trilho-titulo = Étapes de la récupération
etapa-disco = Disque
etapa-saude = État du disque
etapa-copia = Copie sécurisée
etapa-analise = Analyse
etapa-arquivos = Fichiers
etapa-salvar = Enregistrement
etapa-relatorio = Rapport
trilho-defeito = Panne physique
trilho-em-andamento = En cours
trilho-encontrados =
    { $n ->
        [one] { $n } fichier trouvé
       *[other] { $n } fichiers trouvés
    }
origem-disco = Disque d’origine
origem-imagem = Image disque
origem-dica = Dunmarrow ne fait que lire ce disque. Rien n’y est jamais écrit.
modo = Mode
modo-guiado = Guidé
modo-tecnico = Technique
versao-testes = Version de test

## Types de disque

tipo-cartao = Carte mémoire
tipo-pendrive = Clé USB
tipo-hd-externo = Disque externe
tipo-ssd = SSD interne
tipo-interno = Disque interne
bus-virtual = virtuel

## Erreurs (une par code du programme)

erro-access-denied = Le système n’a pas autorisé la lecture de ce disque. Fermez Dunmarrow et rouvrez-le avec les droits d’administrateur : confirmez avec votre mot de passe quand le système le demande.
erro-device-lost = Le disque ne répond plus. Vérifiez le câble, branchez le disque directement sur l’ordinateur et réessayez.
erro-not-found = Le disque ou le fichier est introuvable. Il a peut-être été déconnecté.
erro-destination-full = Le disque de destination est plein. Libérez de l’espace ou choisissez un autre emplacement.
erro-destination-on-source = Nous ne pouvons pas écrire sur le disque que nous récupérons. Choisissez un autre disque.
erro-invalid = Ce fichier ne ressemble pas à une image disque valide.
erro-unreadable = La structure de cette partition n’a pas pu être lue.
erro-no-scan = L’analyse a été perdue. Revenez en arrière et analysez de nouveau l’image.
erro-io = Un problème est survenu pendant la lecture ou l’écriture.

## 1. Disque

disco-titulo = Quel disque voulez-vous récupérer ?
disco-lead = Choisissez le disque, la carte mémoire ou la clé USB où se trouvaient les fichiers. Dunmarrow ne fait que le lire : rien n’y sera modifié.
disco-lista = Disques trouvés
disco-procurando = Recherche des disques…
disco-nenhum = Aucun disque trouvé. Branchez le disque directement sur l’ordinateur, puis cliquez sur Actualiser.
disco-sem-admin = Dunmarrow ne fonctionne pas avec les droits d’administrateur : certains disques peuvent manquer ou rester illisibles. Fermez-le et rouvrez-le, en confirmant avec votre mot de passe quand le système le demande.
disco-usados = { $tamanho } utilisés
disco-sem-letra = Non monté
disco-sistema = Disque système
disco-sistema-aviso = C’est le disque sur lequel fonctionne le système. Tant que celui-ci est en marche, il y écrit sans cesse, ce qui peut recouvrir des fichiers supprimés. Si possible, éteignez l’ordinateur et branchez ce disque sur un autre.
disco-nao-achou = Votre disque n’apparaît pas ?
disco-atualizar = Actualiser
disco-ja-tenho-imagem = J’ai déjà une image disque
disco-imagem-titulo = Ouvrir une image disque
disco-imagem-filtro = Images disque
disco-selecione = Choisissez un disque pour continuer.
disco-so-leitura = Rien ne sera écrit sur ce disque.
disco-verificar = Vérifier l’état du disque
promessa-leitura = Lecture seule
promessa-leitura-d = Rien n’est jamais écrit sur le disque à récupérer.
promessa-ver = Voir avant d’enregistrer
promessa-ver-d = Parcourez les fichiers trouvés et choisissez ceux à récupérer.
promessa-pausar = Pause à tout moment
promessa-pausar-d = Arrêtez et reprenez plus tard sans rien perdre.

## 2. État du disque

saude-testando = Vérification de { $disco }
saude-testando-lead = Nous lisons de petits échantillons répartis sur tout le disque pour voir comment il répond. Cela prend une minute ou deux, et rien n’est écrit.
saude-pontos = { $feitos } points lus sur { $total }
saude-so-leitura = Lecture seule : rien n’est écrit sur le disque.
saude-erro-titulo = La vérification n’a pas pu être faite
saude-resultado = Résultat de la vérification
saude-semaforo-green = Feu vert : le disque se lit bien
saude-semaforo-amber = Feu orange : le disque est lent par endroits
saude-semaforo-red = Feu rouge : le disque présente une panne physique
saude-chip-healthy = En bon état
saude-chip-slow = Lent
saude-chip-failing = Panne physique
saude-titulo-healthy = Ce disque se lit bien
saude-titulo-slow = Ce disque est lent à lire par endroits
saude-titulo-failing = Ce disque présente des signes de panne physique
saude-sumiu-titulo = Le disque a cessé de répondre pendant la vérification
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Tous les points ont été lus sans erreur et à vitesse normale. Les fichiers ont probablement été supprimés ou le disque formaté, et les chances de récupération sont bonnes.
saude-texto-slow = Tous les points ont été lus, mais certains ont pris très longtemps. C’est peut-être un début d’usure. La copie se fera en mode disque fragile, avec des précautions supplémentaires.
saude-texto-failing = Certains points n’ont pas pu être lus. Beaucoup de choses peuvent encore être récupérées, mais chaque lecture use un peu plus le disque.
saude-sumiu = Cela vient souvent d’un câble défectueux, d’un port USB qui ne fournit pas assez de courant ou d’un disque en panne. Branchez-le directement sur l’ordinateur et réessayez.
saude-met-erros = Points en erreur
saude-met-erros-h =
    { $n ->
        [one] sur { $n } point testé
       *[other] sur { $n } points testés
    }
saude-met-lentas = Lectures lentes
saude-met-lentas-h = plus de 1,5 s chacune
saude-met-leitura = Vitesse de lecture
saude-met-leitura-h = moyenne des lectures réussies
saude-met-tempo = Durée de la copie
saude-met-tempo-h = estimation pour tout le disque
saude-detalhes = Détails techniques
saude-d-caminho = Périphérique
saude-d-serie = Numéro de série
saude-d-amostras = Échantillons lus
saude-d-mais-lenta = Lecture la plus lente
saude-nota-copia = Étape suivante : une copie complète du disque dans un fichier image. Tout le reste se fait sur cette copie, si bien que le disque n’est lu qu’une seule fois.
saude-o-que-fazer = Que faire maintenant ?
saude-continuar = Passer à la copie
saude-texto-smart-bad = Les points testés ont été lus, mais le disque lui-même signale des dommages. Beaucoup de choses peuvent encore être récupérées, mais chaque lecture use un peu plus le disque.

## 2a. Registre de santé du disque (S.M.A.R.T.)

smart-titulo = Registre de santé du disque (S.M.A.R.T.)
smart-chip-good = Aucun avertissement
smart-chip-attention = Attention
smart-chip-bad = Dommages enregistrés
smart-ok = Le disque n’enregistre aucun problème.
smart-horas = Temps de fonctionnement
smart-temp = Température
smart-f-past-threshold = « { $nome } » a dépassé la limite de défaillance fixée par le fabricant.
smart-f-reallocated =
    { $n ->
        [one] { $n } secteur défectueux a déjà été remplacé par un secteur de réserve.
       *[other] { $n } secteurs défectueux ont déjà été remplacés par des secteurs de réserve.
    }
smart-f-pending =
    { $n ->
        [one] { $n } secteur n’a pas pu être lu et attend d’être remplacé.
       *[other] { $n } secteurs n’ont pas pu être lus et attendent d’être remplacés.
    }
smart-f-uncorrectable =
    { $n ->
        [one] Le disque a enregistré { $n } erreur de lecture qu’il n’a pas pu corriger.
       *[other] Le disque a enregistré { $n } erreurs de lecture qu’il n’a pas pu corriger.
    }
smart-f-cable =
    { $n ->
        [one] { $n } erreur de transfert. En général, c’est le câble, le port USB ou le boîtier qui est en cause, pas le disque.
       *[other] { $n } erreurs de transfert. En général, c’est le câble, le port USB ou le boîtier qui est en cause, pas le disque.
    }
smart-f-media-errors =
    { $n ->
        [one] Le disque a enregistré { $n } erreur de données.
       *[other] Le disque a enregistré { $n } erreurs de données.
    }
smart-f-nvme-critical = Le disque a émis un avertissement de santé critique.
smart-f-spare-low = Les blocs de réserve du SSD sont sous le minimum ({ $n } %).
smart-f-worn = Le SSD a utilisé { $n } % de la durée de vie prévue par son fabricant.
smart-f-hot = Le disque est chaud ({ $n } °C). Si possible, placez-le dans un endroit aéré.
smart-indisponivel-not-supported = Ce type de disque n’a pas de registre de santé. C’est normal pour les clés USB et les cartes mémoire.
smart-indisponivel-bridge = Le boîtier USB de ce disque ne transmet pas le registre de santé. Le test de lecture ci-dessus reste valable.
smart-indisponivel-disabled = Le registre de santé est désactivé sur ce disque, et nous ne modifions pas ce réglage.
smart-indisponivel-invalid = Le disque a répondu avec un registre de santé incohérent : nous ne l’utilisons donc pas.
smart-indisponivel-access-denied = Pour lire le registre de santé, Dunmarrow doit être ouvert avec les droits d’administrateur.
smart-indisponivel-io = Le registre de santé de ce disque n’a pas pu être lu.
smart-col-item = Attribut
smart-col-valor = Valeur
smart-col-pior = Pire
smart-col-limite = Seuil
smart-col-bruto = Brut

## 2b. Alerte de panne physique et laboratoire

alerta-titulo = Ce disque présente une panne physique
alerta-texto = Points illisibles pendant le test : { $erros } sur { $total }.
alerta-texto-smart = Le registre de santé du disque signale : { $motivo }
alerta-risco = Un disque dans cet état peut se dégrader à chaque lecture, jusqu’à cesser de fonctionner. Si les fichiers sont très importants, le plus sûr est de le confier à un laboratoire de récupération.
alerta-opcao-1 = Recommandé
alerta-opcao-2 = Par vous-même
alerta-lab-titulo = Confier le disque à un laboratoire
alerta-lab-texto = Un laboratoire ouvre le disque en salle blanche, remplace les pièces défectueuses et copie les données avec un équipement spécialisé. C’est la meilleure chance pour un disque en panne physique.
alerta-preco-tipico = Prix habituel
alerta-preco = 300 € à 1 500 €
alerta-preco-nota = Selon les dommages. Beaucoup de laboratoires ne facturent que si les fichiers sont récupérés.
alerta-lab-botao = Préparer le passage au laboratoire
alerta-sozinho-titulo = Essayer moi-même, avec précaution
alerta-sozinho-texto = Dunmarrow copie le disque en mode disque fragile : d’abord les zones faciles, ensuite les difficiles, sans jamais insister au même endroit. Vous pouvez arrêter à tout moment et confier encore le disque à un laboratoire.
alerta-consentimento = Je comprends que la lecture peut aggraver l’état du disque et je souhaite continuer.
alerta-continuar-fragil = Continuer en mode disque fragile
alerta-registro = Votre choix est noté, avec la date, dans le rapport de récupération.
alerta-nada-gravado = Rien n’a été écrit sur le disque jusqu’ici.
lab-titulo = Confier le disque à un laboratoire
lab-lead = Quelques gestes pour protéger le disque jusqu’au laboratoire, et les questions à poser avant de vous décider.
lab-passo-1 = Cessez d’utiliser le disque
lab-passo-1-d = Débranchez-le maintenant. Ne l’ouvrez pas, ne le mettez pas au congélateur et ne le tapotez pas : chaque tentative peut aggraver les dommages.
lab-passo-2 = Emballez-le avec soin
lab-passo-2-d = Dans un sachet antistatique ou un tissu doux, puis dans une petite boîte, à l’abri des chocs.
lab-passo-3 = Emportez le rapport de diagnostic
lab-passo-3-d = Enregistrez-le ci-dessous et remettez-le au laboratoire : il indique ce que la vérification a trouvé.
lab-passo-4 = Demandez d’abord un devis
lab-passo-4-d = Un laboratoire sérieux examine le disque et annonce un prix avant toute intervention.
lab-perguntas = Questions à poser au laboratoire
lab-pergunta-1 = Travaillez-vous en salle blanche ?
lab-pergunta-2 = Le diagnostic est-il gratuit ?
lab-pergunta-3 = Dois-je payer si rien n’est récupéré ?
lab-pergunta-4 = Comment me rendrez-vous mes fichiers ?
lab-salvar = Enregistrer le rapport de diagnostic
lab-salvar-titulo = Où enregistrer le rapport ?
lab-arquivo = Diagnostic Dunmarrow
lab-salvo = Rapport enregistré :

## 3. Copie sécurisée

destino-titulo = Où placer la copie ?
destino-lead = Dunmarrow va copier tout le disque ({ $tamanho }) dans un fichier image, et la suite du travail se fera sur cette copie. Choisissez un emplacement sur un autre disque, avec assez d’espace libre.
destino-livres = { $tamanho } libres
destino-sem-espaco = espace insuffisant
destino-no-disco = Sur le disque à récupérer
destino-removivel = amovible
destino-outra-pasta = Choisir un autre dossier
destino-escolher = Choisissez le dossier de la copie
destino-de = De
destino-para = Vers
destino-continuar = Une copie de ce disque est déjà commencée ici ({ $pct }). Elle reprendra là où elle s’est arrêtée.
destino-ja-completa = Une copie complète de ce disque existe déjà ici. Elle sera utilisée sans relire le disque.
destino-fragil = Mode disque fragile : les zones faciles sont copiées d’abord, les zones difficiles sont reprises ensuite, en douceur.
destino-botao = Lancer la copie
destino-botao-continuar = Reprendre la copie
copia-modo-fragil = Mode disque fragile
copia-fase-1 = Copie du disque
copia-fase-2 = Retour sur les zones difficiles
copia-fase-3 = Dernières tentatives sur les zones abîmées
copia-lead-1 = Nous copions d’abord tout ce qui se lit facilement, en sautant les zones qui résistent. C’est ainsi que l’on sauve le plus de données en un minimum de temps.
copia-lead-2 = Nous revenons maintenant sur les zones sautées, en cernant avec précaution les parties illisibles.
copia-lead-3 = Dernière étape : nous réessayons les zones restantes, secteur par secteur. Cela peut être lent, mais ce qui est déjà copié est en sécurité.
copia-etapa-1 = Copie rapide
copia-etapa-2 = Zones difficiles
copia-etapa-3 = Dernières tentatives
copia-etapa-3-fragil = en douceur
copia-pausada = Copie en pause
copia-sumiu-titulo = Le disque a cessé de répondre
copia-cheio-titulo = La destination est pleine
copia-copiado = Copié
copia-de = sur { $tamanho }
copia-restante = Temps restant
copia-ultima = Dernière lecture
copia-agora = à l’instant
copia-problema = Avec problèmes
copia-areas =
    { $n ->
        [one] { $n } zone
       *[other] { $n } zones
    }
copia-enquanto = Pendant la copie
copia-dica-1 = Laissez l’ordinateur allumé et empêchez sa mise en veille jusqu’à la fin.
copia-dica-2 = Ne déplacez pas et ne débranchez pas le disque. S’il se déconnecte, la copie se met en pause et pourra reprendre.
copia-dica-3 = Vous pouvez utiliser l’ordinateur pour autre chose. L’étape suivante s’affichera à la fin de la copie.
copia-erros-leitura = erreurs de lecture
copia-sumiu = Le disque a cessé de répondre pendant la copie. Ce qui est déjà copié est en sécurité. Vérifiez le câble, branchez le disque directement sur l’ordinateur et cliquez sur Continuer.
copia-cheio = Il n’y a plus de place à la destination. Ce qui est déjà copié est en sécurité. Libérez de l’espace et cliquez sur Continuer.
copia-parar-lab = Arrêter et confier à un laboratoire
copia-continua-depois = La copie reprendra là où elle s’est arrêtée.
mapa-titulo = Carte du disque
mapa-escala = chaque case ≈ { $tamanho }
mapa-passe-mouse = Survolez une case pour voir son détail
mapa-bloco = Bloc { $n } · de { $de } à { $ate } · { $estado }
mapa-ok = Copié
mapa-skip = Avec problèmes, nouvel essai prévu
mapa-bad = Illisible
mapa-unread = Pas encore lu
mapa-lendo = Lecture en cours

## 4. Analyse

analise-titulo = Analyse de l’image
analise-titulo-copia = Copie terminée, analyse en cours
analise-pronto =
    { $n ->
        [one] Nous avons trouvé { $n } fichier
       *[other] Nous avons trouvé { $n } fichiers
    }
analise-vazio-titulo = Aucun fichier trouvé
analise-erro-titulo = L’analyse n’a pas pu aboutir
analise-lead-copia = La copie a lu { $pct } du disque. Nous cherchons maintenant vos fichiers dans la copie ; le disque lui-même n’est plus sollicité.
analise-lead-imagem = Nous cherchons les partitions, les dossiers et les fichiers de l’image. L’image est seulement lue, jamais modifiée.
analise-etapa-1 = Lecture de la structure du disque
analise-etapa-2 = Reconstitution des dossiers et des noms
analise-etapa-3 = Vérification de chaque fichier sur la carte de la copie
analise-particoes =
    { $n ->
        [one] { $n } partition ({ $fs })
       *[other] { $n } partitions ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] { $n } dossier
       *[other] { $n } dossiers
    }
analise-conferidos =
    { $n ->
        [one] { $n } fichier vérifié
       *[other] { $n } fichiers vérifiés
    }
analise-sem-mapa = sans carte de copie
analise-danificados =
    { $n ->
        [one] { $n } fichier a des parties dans des zones du disque qui n’ont pas pu être lues. Il est signalé dans la liste.
       *[other] { $n } fichiers ont des parties dans des zones du disque qui n’ont pas pu être lues. Ils sont signalés dans la liste.
    }
analise-apagados =
    { $n ->
        [one] Nous avons aussi trouvé { $n } fichier supprimé. Il se trouve dans le dossier « { $pasta } » et n’est pas sélectionné au départ, car les fichiers supprimés ont souvent déjà été écrasés.
       *[other] Nous avons aussi trouvé { $n } fichiers supprimés. Ils se trouvent dans le dossier « { $pasta } » et ne sont pas sélectionnés au départ, car ils ont souvent déjà été écrasés.
    }
analise-nao-suportadas =
    { $n ->
        [one] { $n } partition utilise un format que nous ne savons pas encore lire ({ $fs }).
       *[other] { $n } partitions utilisent des formats que nous ne savons pas encore lire ({ $fs }).
    }
analise-vazio = La structure du disque est introuvable : il a peut-être été formaté, ou il est très endommagé. La recherche approfondie retrouve les photos, vidéos et documents par leur contenu, sans s’appuyer sur cette structure.
analise-poucos-minutos = Cela prend en général quelques minutes.
analise-original-livre = À partir d’ici, seule la copie est utilisée : le disque d’origine n’est plus lu.
analise-ver = Voir les fichiers
analise-titulo-profunda = Recherche approfondie en cours
analise-lead-profunda = Nous parcourons toute l’image à la recherche de photos, de vidéos et de documents, d’après leur contenu. Cette recherche retrouve des fichiers même sans la structure du disque, mais leurs noms et dossiers d’origine sont perdus.
analise-etapa-4 = Recherche des fichiers par leur contenu
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } fichier trouvé
       *[other] { $pct } · { $n } fichiers trouvés
    }
analise-profunda-oferta = Il manque quelque chose ? La recherche approfondie lit toute l’image pour retrouver des fichiers par leur contenu, même ceux que la structure ne répertorie plus. Elle prend plus de temps.
analise-profunda-botao = Recherche approfondie
analise-profunda-parar = Arrêter la recherche
analise-profunda-demora = La recherche approfondie lit toute l’image et peut être longue. Vous pouvez l’arrêter et garder ce qui a déjà été trouvé.
analise-profunda-achou =
    { $n ->
        [one] La recherche approfondie a trouvé { $n } fichier par son contenu. Il se trouve dans le dossier « { $pasta } », sous un nom numéroté, car son nom d’origine est perdu.
       *[other] La recherche approfondie a trouvé { $n } fichiers par leur contenu. Ils se trouvent dans le dossier « { $pasta } », sous des noms numérotés, car leurs noms d’origine sont perdus.
    }
analise-profunda-nada = La recherche approfondie n’a trouvé aucun autre fichier.
analise-profunda-parada = La recherche approfondie a été arrêtée à { $pct } du disque. Voici ce qui a été trouvé jusque-là.
analise-profunda-vazio = Même la recherche approfondie n’a trouvé aucun fichier. Le disque a peut-être été réécrit, ou il est chiffré (BitLocker, par exemple). Conservez la copie et, si les fichiers comptent, adressez-vous à un laboratoire de récupération.
tipo-todos = Tous
tipo-photo = Photos
tipo-video = Vidéos
tipo-document = Documents
tipo-other = Autres

## 5. Fichiers

arquivos-titulo =
    { $n ->
        [one] { $n } fichier trouvé
       *[other] { $n } fichiers trouvés
    }
arquivos-chip = Rien n’est encore enregistré
arquivos-pastas = Dossiers
arquivos-buscar = Rechercher par nom
arquivos-grade = Affichage en grille
arquivos-lista = Affichage en liste
arquivos-na-pasta =
    { $n ->
        [one] { $n } fichier dans ce dossier
       *[other] { $n } fichiers dans ce dossier
    }
arquivos-resultados =
    { $n ->
        [one] { $n } résultat
       *[other] { $n } résultats
    }
arquivos-marcar-tudo = Tout sélectionner
arquivos-desmarcar-tudo = Tout désélectionner
arquivos-marcar-pasta = Sélectionner le dossier « { $nome } »
arquivos-mais =
    { $n ->
        [one] Afficher plus ({ $n } restant)
       *[other] Afficher plus ({ $n } restants)
    }
arquivos-selecionados =
    { $n ->
        [one] fichier sélectionné
       *[other] fichiers sélectionnés
    }
arquivos-resumo = Intacts : { $integros } · Avec défauts : { $problemas }
arquivos-resumo-sem-mapa = Sans carte de copie, nous ne pouvons pas vérifier si les fichiers sont complets.
arquivos-salvar = Enregistrer la sélection
col-nome = Nom
col-pasta = Dossier
col-tamanho = Taille
col-situacao = État
col-data = Modifié le
estado-intact = Intact
estado-damaged = Endommagé
estado-partial = Partiel
estado-unchecked = Non vérifié
estado-intact-dica = Toutes les données de ce fichier ont été copiées depuis le disque.
estado-damaged-dica = Une partie de ce fichier se trouvait dans une zone du disque qui n’a pas pu être lue. Il sera enregistré avec cette partie vide.
estado-partial-dica = Le disque indique seulement où commence ce fichier. Il sera enregistré aussi loin que possible.
estado-unchecked-dica = L’image n’a pas de carte de copie : nous ne pouvons donc pas savoir si ce fichier est complet.

## 6. Enregistrement

salvar-titulo = Où enregistrer les fichiers ?
salvar-lead =
    { $n ->
        [one] { $n } fichier ({ $tamanho }) sera enregistré. Choisissez un emplacement sur un autre disque, jamais sur celui que vous récupérez.
       *[other] { $n } fichiers ({ $tamanho }) seront enregistrés. Choisissez un emplacement sur un autre disque, jamais sur celui que vous récupérez.
    }
salvar-escolher = Choisissez le dossier des fichiers récupérés
salvar-destino = Les fichiers iront dans
salvar-outro-disco = Autre disque
salvar-botao = Enregistrer les fichiers
salvando-titulo = Enregistrement de vos fichiers
salvando-pausado = Enregistrement en pause
salvando-cheio-titulo = La destination est pleine
salvando-lead = Chaque fichier est écrit dans la destination. Le disque et la copie sont seulement lus.
salvando-arquivos = Fichiers
salvando-dados = Données
salvando-de = { $feitos } sur { $total }
salvando-cheio = Il n’y a plus de place à la destination. Les fichiers déjà enregistrés y restent. Libérez de l’espace, ou revenez en arrière pour choisir un autre emplacement.
salvando-nota = Si vous arrêtez, les fichiers déjà enregistrés sont conservés, et la reprise ne les copie pas une seconde fois.

## 7. Rapport

rel-pronto = Vos fichiers sont enregistrés
rel-onde =
    { $n ->
        [one] { $n } fichier a été enregistré dans { $pasta }.
       *[other] { $n } fichiers ont été enregistrés dans { $pasta }.
    }
rel-salvos = Fichiers enregistrés
rel-com-falhas = Avec défauts
rel-com-falhas-h = incomplets ou non écrits
rel-disco-lido = Disque lu
rel-ilegiveis = { $tamanho } illisibles
rel-de-imagem = depuis une image existante
rel-duracao = Durée
rel-titulo = Rapport de récupération
rel-saude-titulo = Rapport de diagnostic du disque
rel-arquivo = Rapport Dunmarrow
rel-data = Date
rel-disco = Disque
rel-saude = État
rel-smart = Registre S.M.A.R.T.
rel-modo = Mode d’accès
rel-consentimento = Consentement au risque
rel-copia = Copie sécurisée
rel-imagem = Image
rel-arquivos-salvos = Fichiers enregistrés
rel-profunda = Recherche approfondie
rel-profunda-valor =
    { $n ->
        [one] { $n } fichier trouvé par son contenu ({ $pct } du disque)
       *[other] { $n } fichiers trouvés par leur contenu ({ $pct } du disque)
    }
rel-destino = Destination
rel-verificacao = Vérification
rel-verificacao-mapa = chaque fichier vérifié sur la carte de la copie
rel-verificacao-sem-mapa = image sans carte de copie
rel-relatorio = Fichier du rapport
rel-falharam =
    { $n ->
        [one] { $n } fichier n’a pas pu être écrit.
       *[other] { $n } fichiers n’ont pas pu être écrits.
    }
rel-nao-use = N’utilisez plus { $disco } pour quoi que ce soit d’important : il présente une panne physique. Gardez-le jusqu’à ce que vous ayez vérifié les fichiers enregistrés, puis remplacez-le.
rel-imagem-guardada = L’image du disque reste dans { $caminho }. Gardez-la jusqu’à ce que vous ayez vérifié vos fichiers : vous pourrez l’analyser de nouveau à tout moment, sans toucher au disque.
rel-outro-disco = Récupérer un autre disque
rel-abrir-pasta = Ouvrir le dossier

## Version

lic-versao = Version { $versao }
