### Dunmarrow : textes de l’interface en français.
### Le catalogue de référence est pt-BR : mêmes identifiants, mêmes variables,
### mêmes sections dans le même ordre.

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
eta-quase = presque terminé
eta-calculando = calcul en cours…
eta-menos-minuto = moins d’une minute
eta-minutos = environ { $m } min
eta-horas = entre { $lo } et { $hi } heures
abrir-falhou = L’environnement de bureau n’a pas pu ouvrir cet élément. Vous le trouverez ici :

## Barre de titre et étapes

tb-tema = Thème clair ou sombre
tb-idioma = Langue
tb-minimizar = Réduire
tb-maximizar = Agrandir
tb-fechar = Fermer
trilho-titulo = Votre récupération
etapa-disco = Disque
etapa-saude = Santé du disque
etapa-copia = Copie sécurisée
etapa-analise = Analyse
etapa-arquivos = Fichiers
etapa-salvar = Enregistrement
etapa-relatorio = Rapport
trilho-defeito = Panne physique
trilho-em-andamento = En cours
trilho-pausada = En pause
trilho-parada = Arrêtée
trilho-encontrados =
    { $n ->
        [one] { $n } fichier trouvé
       *[other] { $n } fichiers trouvés
    }
origem-disco = Disque d’origine
origem-imagem = Image du disque
origem-dica = Dunmarrow ne fait que lire cette source. Rien n’y est jamais écrit.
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

erro-access-denied = Le système n’a pas autorisé la lecture de ce disque. Fermez Dunmarrow et rouvrez-le avec les droits d’administrateur ; le système vous demandera votre mot de passe.
erro-sem-pkexec = Ce disque ne peut être lu qu’avec les droits d’administrateur, et l’outil de mot de passe du système qui les demande (pkexec) n’est pas installé. Installez le paquet pkexec (policykit-1 sur les systèmes plus anciens), puis rouvrez Dunmarrow.
erro-device-lost = Le disque ne répond plus. Vérifiez le câble, branchez le disque directement sur l’ordinateur et réessayez.
erro-not-found = Le disque ou le fichier est introuvable. Il a peut-être été déconnecté.
erro-destination-full = Le disque de destination est plein. Libérez de l’espace ou choisissez un autre emplacement.
erro-destination-on-source = Nous ne pouvons pas écrire sur le disque que nous récupérons. Choisissez un autre disque.
erro-invalid = Ce fichier ne ressemble pas à une image disque valide.
erro-unreadable = Nous n’avons pas pu lire la structure de cette partition.
erro-no-scan = L’analyse a été perdue. Revenez en arrière et analysez de nouveau l’image.
erro-io = Un problème est survenu pendant une lecture ou une écriture.
erro-access-denied-pasta = Le système n’autorise pas Dunmarrow à écrire dans ce dossier. Choisissez un autre dossier, par exemple dans votre dossier personnel.
erro-access-denied-imagem = Le système n’a pas autorisé la lecture de cette image disque. Choisissez une image que votre compte utilisateur peut lire, ou copiez-la d’abord dans votre dossier personnel.

## 1. Disque

disco-titulo = Sur quel disque se trouvent vos fichiers ?
disco-lead = Choisissez le disque, la carte ou la clé USB d’où vos fichiers ont disparu. Dans un premier temps, nous vérifions seulement son état de santé ; rien n’y est écrit.
disco-lista = Disques connectés
disco-procurando = Recherche des disques…
disco-nenhum = Aucun disque trouvé. Branchez le disque, attendez quelques secondes et cliquez sur « Actualiser la liste ».
disco-sem-admin = Dunmarrow ne fonctionne pas avec les droits d’administrateur et ne peut donc pas lire les disques. Fermez-le et rouvrez-le ; le système vous demandera votre mot de passe.
disco-sem-pkexec = Dunmarrow ne peut pas lire les disques : l’outil de mot de passe du système (pkexec) n’est pas installé, les droits d’administrateur ne peuvent donc pas être demandés. Installez le paquet pkexec (policykit-1 sur les systèmes plus anciens), puis rouvrez Dunmarrow.
disco-usados = { $tamanho } utilisés
disco-sem-letra = non monté
disco-sistema = Disque système
disco-sistema-aviso = Le système de cet ordinateur fonctionne sur ce disque et continue d’y écrire, ce qui peut écraser des fichiers supprimés. Si les fichiers sont importants, éteignez l’ordinateur et récupérez ce disque depuis un autre ordinateur.
disco-nao-achou = Vous ne voyez pas votre disque ?
disco-atualizar = Actualiser la liste
disco-ja-tenho-imagem = J’ai déjà une image du disque
disco-imagem-titulo = Ouvrir une image disque
disco-imagem-filtro = Images disque
disco-selecione = Sélectionnez un disque pour continuer
disco-so-leitura = Lecture seule : rien ne sera écrit sur ce disque
disco-verificar = Vérifier le disque
promessa-leitura = Lecture seule
promessa-leitura-d = Nous n’écrivons jamais rien sur le disque que vous récupérez.
promessa-ver = Voir avant d’enregistrer
promessa-ver-d = Vous voyez les fichiers trouvés et choisissez ceux à enregistrer.
promessa-pausar = Pause à tout moment
promessa-pausar-d = Vous pouvez arrêter et reprendre plus tard, là où vous en étiez.

## 2. Santé du disque

saude-testando = Vérification de { $disco }
saude-testando-lead = Nous lisons de petits extraits répartis sur le disque pour voir comment il répond. Cela prend peu de temps et n’écrit rien.
saude-pontos = { $feitos } points lus sur { $total }
saude-so-leitura = Lecture seule : le test n’écrit rien
saude-erro-titulo = Impossible de vérifier le disque
saude-resultado = Résultat de la vérification
saude-semaforo-green = Feu vert : le disque se lit bien
saude-semaforo-amber = Feu orange : le disque est lent
saude-semaforo-red = Feu rouge : panne physique
saude-chip-healthy = En bonne santé
saude-chip-slow = Lent
saude-chip-failing = Panne physique
saude-titulo-healthy = Ce disque se lit bien
saude-titulo-slow = Ce disque est lent à lire par endroits
saude-titulo-failing = Ce disque montre des signes de panne physique
saude-sumiu-titulo = Le disque a cessé de répondre pendant le test
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Tous les points ont été lus sans erreur et à vitesse normale. Les fichiers ont probablement été supprimés ou le disque formaté, et les chances de récupération sont alors bonnes.
saude-texto-slow = Tous les points ont été lus, mais certains ont pris très longtemps. C’est peut-être un début d’usure. Nous copierons en mode disque fragile, avec des précautions supplémentaires.
saude-texto-failing = Certains points n’ont pas pu être lus. Il est encore possible de récupérer beaucoup de choses, mais chaque lecture use un peu plus le disque.
saude-sumiu = Cela arrive souvent avec un câble défectueux, un port USB qui ne fournit pas assez de courant ou un disque en panne. Branchez le disque directement sur l’ordinateur et réessayez.
saude-met-erros = Points en erreur
saude-met-erros-h =
    { $n ->
        [one] sur { $n } point testé
       *[other] sur { $n } points testés
    }
saude-met-lentas = Lectures lentes
saude-met-lentas-h = plus de 1,5 s par point
saude-met-leitura = Vitesse de lecture
saude-met-leitura-h = moyenne des lectures réussies
saude-met-tempo = Durée de copie
saude-met-tempo-h = estimation pour copier tout le disque
saude-detalhes = Détails techniques
saude-d-caminho = Périphérique
saude-d-serie = Numéro de série
saude-d-amostras = Échantillons lus
saude-d-mais-lenta = Lecture la plus lente
saude-nota-copia = Avant de chercher les fichiers, nous allons faire une copie sécurisée de tout le disque. Ensuite, nous travaillons uniquement sur la copie, pour ménager l’original.
saude-o-que-fazer = Que faire maintenant
saude-continuar = Passer à la copie
saude-texto-smart-bad = Les points de test ont été lus, mais le disque lui-même enregistre des dommages. Il est encore possible de récupérer beaucoup de choses, mais chaque lecture use un peu plus le disque.
saude-met-tempo-incerto = impossible à estimer : certains points n’ont pas pu être lus

## 2a. Registre de santé du disque lui-même (S.M.A.R.T.)

smart-titulo = Registre de santé du disque (S.M.A.R.T.)
smart-chip-good = Aucun avertissement
smart-chip-attention = Attention
smart-chip-bad = Dommages enregistrés
smart-ok = Le disque n’enregistre aucun problème.
smart-horas = Temps sous tension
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
        [one] { $n } erreur de transfert. En général, cela vient du câble, du port USB ou du boîtier, pas du disque.
       *[other] { $n } erreurs de transfert. En général, cela vient du câble, du port USB ou du boîtier, pas du disque.
    }
smart-f-media-errors =
    { $n ->
        [one] Le disque a enregistré { $n } erreur de données.
       *[other] Le disque a enregistré { $n } erreurs de données.
    }
smart-f-nvme-critical = Le disque a émis un avertissement de santé critique.
smart-f-spare-low = Les blocs de réserve du SSD sont sous le minimum ({ $n } %).
smart-f-worn = Le SSD a déjà utilisé { $n } % de la durée de vie prévue par son fabricant.
smart-f-hot = Le disque est chaud ({ $n } °C). Si possible, placez-le dans un endroit mieux aéré.
smart-indisponivel-not-supported = Ce type de disque n’a pas de registre de santé. C’est normal pour les clés USB et les cartes mémoire.
smart-indisponivel-bridge = Le boîtier USB de ce disque ne transmet pas le registre de santé. Le test de lecture ci-dessus reste valable.
smart-indisponivel-disabled = Le registre de santé est désactivé sur ce disque, et nous ne modifions pas ce réglage.
smart-indisponivel-invalid = Le disque a répondu avec un registre de santé incohérent ; nous ne l’utilisons donc pas.
smart-indisponivel-access-denied = Pour lire le registre de santé, Dunmarrow a besoin des droits d’administrateur ; le système demande votre mot de passe à l’ouverture de Dunmarrow.
smart-indisponivel-io = Nous n’avons pas pu lire le registre de santé de ce disque.
smart-col-item = Élément
smart-col-valor = Valeur
smart-col-pior = Pire
smart-col-limite = Seuil
smart-col-bruto = Brut

## 2b. Alerte de panne physique et laboratoire

alerta-titulo = Ce disque a une panne physique
alerta-texto = Le test n’a pas pu lire { $erros } des { $total } points.
alerta-texto-smart = Le disque lui-même enregistre : { $motivo }
alerta-risco = Chaque nouvelle lecture peut aggraver la panne. Si les fichiers sont importants, le plus sûr est d’arrêter maintenant et de confier le disque à un laboratoire de récupération.
alerta-opcao-1 = Recommandé
alerta-opcao-2 = Autre option
alerta-lab-titulo = Confier le disque à un laboratoire
alerta-lab-texto = Un laboratoire dispose d’équipements conçus pour lire les disques défaillants et, si nécessaire, ouvre le disque en salle blanche. C’est la meilleure chance de tout récupérer.
alerta-preco-tipico = Prix habituel
alerta-preco = 300 € à 2 000 €
alerta-preco-nota = Cela dépend de la panne et du disque. Demandez d’abord un devis ; beaucoup de laboratoires ne facturent rien s’ils ne récupèrent rien.
alerta-lab-botao = Préparer le passage au laboratoire
alerta-sozinho-titulo = Essayer par vous-même
alerta-sozinho-texto = Nous copions le disque en mode disque fragile : d’abord les zones faciles, ensuite les difficiles, sans insister. Cela fonctionne bien dans beaucoup de cas, mais peut aggraver la panne.
alerta-consentimento = Je comprends que continuer peut aggraver l’état du disque et compliquer ensuite le travail d’un laboratoire.
alerta-continuar-fragil = Continuer en mode disque fragile
alerta-registro = Votre choix est noté dans le rapport, avec la date et l’heure.
alerta-nada-gravado = Rien n’a été écrit sur le disque jusqu’ici
lab-titulo = Comment confier le disque à un laboratoire
lab-lead = Ces étapes protègent ce qui peut encore être récupéré. Le rapport de diagnostic aide le laboratoire à comprendre la situation.
lab-passo-1 = Débranchez le disque
lab-passo-1-d = Éjectez-le proprement et ne le rebranchez plus : chaque mise sous tension peut aggraver la panne.
lab-passo-2 = Rangez-le avec soin
lab-passo-2-d = Dans un sachet antistatique ou enveloppé de papier, à l’abri de la chaleur, des aimants et des chocs.
lab-passo-3 = Enregistrez le rapport de diagnostic
lab-passo-3-d = Utilisez le bouton ci-dessous et apportez le fichier avec le disque, sur une clé USB ou imprimé.
lab-passo-4 = Demandez des devis
lab-passo-4-d = Comparez deux ou trois laboratoires. Ne laissez personne ouvrir le disque hors d’une salle blanche.
lab-perguntas = Questions à poser au laboratoire
lab-pergunta-1 = Avez-vous une salle blanche ?
lab-pergunta-2 = Le devis est-il gratuit ?
lab-pergunta-3 = Facturez-vous si rien n’est récupéré ?
lab-pergunta-4 = Comment et quand vais-je recevoir mes fichiers ?
lab-salvar = Enregistrer le rapport de diagnostic
lab-salvar-titulo = Où enregistrer le rapport de diagnostic
lab-arquivo = Diagnostic Dunmarrow
lab-salvo = Rapport enregistré :

## 3. Copie sécurisée

destino-titulo = Où placer la copie du disque ?
destino-lead = Nous allons copier tout le disque ({ $tamanho }) dans un fichier image, sur un autre disque. Ensuite, nous chercherons vos fichiers dans cette copie, pour ménager l’original.
destino-livres = { $tamanho } libres
destino-sem-espaco = espace insuffisant
destino-no-disco = Sur le disque en cours de récupération
destino-sem-acesso = Le système n’autorise pas l’écriture ici
destino-removivel = amovible
destino-outra-pasta = Choisir un autre dossier…
destino-escolher = Choisissez où placer la copie du disque
destino-de = De
destino-para = Vers
destino-continuar = Une copie partielle de ce disque se trouve déjà ici ({ $pct } copiés). Nous reprendrons là où elle s’est arrêtée.
destino-ja-completa = Une copie complète de ce disque se trouve déjà ici. Elle sera utilisée sans tout recopier.
destino-continua-aqui = reprend la copie déjà présente ici, il reste { $tamanho }
destino-fragil = Mode disque fragile : nous copions d’abord les zones faciles et gardons les difficiles pour la fin, sans insister.
destino-botao = Lancer la copie
destino-botao-continuar = Reprendre la copie
copia-modo-fragil = Mode disque fragile
copia-fase-1 = Copie du disque en cours
copia-fase-2 = Retour sur les zones à problème
copia-fase-3 = Lecture secteur par secteur
copia-lead-1 = Nous copions d’abord tout ce qui se lit facilement. Les zones à problème sont gardées pour plus tard.
copia-lead-2 = Nous revenons maintenant aux bords des zones à problème pour sauver ce qui peut encore être lu.
copia-lead-3 = Enfin, nous lisons secteur par secteur ce qui reste entre les défauts, pour sauver chaque morceau qui répond encore.
copia-etapa-1 = Passe rapide
copia-etapa-2 = Bords des défauts
copia-etapa-3 = Secteur par secteur
copia-etapa-3-fragil = non effectuée en mode disque fragile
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
copia-dica-1 = Laissez l’ordinateur allumé et ne le laissez pas se mettre en veille.
copia-dica-2 = Ne touchez ni au câble ni au disque. Si le disque se déconnecte, la copie reprendra là où elle s’est arrêtée.
copia-dica-3 = Cela peut prendre des heures. Inutile de surveiller : la progression est enregistrée au fur et à mesure.
copia-erros-leitura = erreurs de lecture
copia-sumiu = Le disque a cessé de répondre. Ce qui a déjà été copié est conservé. Vérifiez le câble, branchez le disque directement sur l’ordinateur et cliquez sur Continuer.
copia-cheio = Le disque de destination est plein. Ce qui a déjà été copié est conservé. Libérez de l’espace sur ce disque et cliquez sur Continuer.
copia-cheio-ainda = Le disque de destination est toujours plein : la copie n’a pas pu reprendre. Libérez davantage d’espace sur ce disque et cliquez sur Continuer, ou revenez en arrière et choisissez un autre emplacement.
copia-parar-lab = Arrêter et confier à un laboratoire
copia-continua-depois = La copie reprend là où elle s’est arrêtée.
mapa-titulo = Carte du disque
mapa-escala = chaque case ≈ { $tamanho }
mapa-passe-mouse = Survolez la carte pour voir le détail
mapa-bloco = Bloc { $n } · de { $de } à { $ate } · { $estado }
mapa-ok = Copié
mapa-skip = Avec problèmes, nouvel essai prévu
mapa-bad = Illisible
mapa-unread = Pas encore lu
mapa-lendo = Lecture en cours

## 4. Analyse

analise-titulo = Recherche de vos fichiers
analise-titulo-copia = Copie terminée. Recherche de vos fichiers
analise-pronto =
    { $n ->
        [one] Nous avons trouvé { $n } fichier
       *[other] Nous avons trouvé { $n } fichiers
    }
analise-vazio-titulo = Nous n’avons trouvé aucun fichier
analise-erro-titulo = L’analyse n’a pas pu aboutir
analise-lead-copia = Nous avons copié { $pct } du disque. Nous cherchons maintenant vos fichiers dans la copie, sans toucher au disque d’origine.
analise-lead-imagem = Nous lisons l’image du disque pour reconstituer les dossiers et les noms. Rien n’y est écrit.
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
analise-incompletos =
    { $n ->
        [one] { $n } fichier ou dossier n’a pu être lu qu’en partie : une partie de son contenu peut manquer dans la liste ou dans les fichiers enregistrés. Tout ce qui a pu être lu est affiché.
       *[other] { $n } fichiers ou dossiers n’ont pu être lus qu’en partie : une partie de leur contenu peut manquer dans la liste ou dans les fichiers enregistrés. Tout ce qui a pu être lu est affiché.
    }
analise-pastas-incompletas = Certains dossiers n’ont pas pu être lus en entier, des fichiers peuvent donc manquer dans la liste. La recherche approfondie peut encore retrouver photos, vidéos et documents d’après leur contenu.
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
fs-desconhecido = format non reconnu
analise-formato-outro = Ce disque utilise un format que nous ne savons pas lire ({ $fs }) : un disque Linux ou Mac, par exemple. Ses fichiers sont probablement intacts, et la recherche approfondie peut encore retrouver les photos et les documents d’après leur contenu.
analise-nao-abertas =
    { $n ->
        [one] { $n } partition n’a pas pu être lue ({ $fs }) : sa structure est peut-être endommagée.
       *[other] { $n } partitions n’ont pas pu être lues ({ $fs }) : leur structure est peut-être endommagée.
    }
analise-vazio = La structure du disque est introuvable : il a peut-être été formaté, ou il est très endommagé. La recherche approfondie retrouve les photos, vidéos et documents d’après leur contenu, sans dépendre de cette structure.
analise-poucos-minutos = Cela prend en général quelques minutes.
analise-original-livre = Le disque d’origine n’est plus nécessaire : à partir d’ici, tout se fait à partir de la copie.
analise-ver = Voir les fichiers
analise-vazio-volume = Nous avons trouvé la structure du disque, mais elle ne contient aucun fichier, pas même supprimé : le disque a peut-être été formaté. La recherche approfondie retrouve les photos, vidéos et documents d’après leur contenu, sans dépendre de cette structure.
analise-titulo-profunda = Recherche approfondie en cours
analise-lead-profunda = Nous parcourons toute la copie à la recherche de photos, de vidéos et de documents, d’après leur contenu. Les fichiers trouvés ainsi ne gardent pas leur nom d’origine.
analise-etapa-4 = Recherche des fichiers d’après leur contenu
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } trouvé
       *[other] { $pct } · { $n } trouvés
    }
analise-profunda-oferta = Chercher plus loin ? La recherche approfondie retrouve les photos, vidéos et documents d’après leur contenu, même sans la structure du disque. Elle peut être longue.
analise-profunda-botao = Lancer une recherche approfondie
analise-profunda-parar = Arrêter la recherche approfondie
analise-profunda-demora = La recherche approfondie peut durer des heures. Vous pouvez l’arrêter à tout moment et garder ce qui a été trouvé.
analise-profunda-achou =
    { $n ->
        [one] La recherche approfondie a trouvé { $n } fichier d’après son contenu. Il se trouve dans le dossier « { $pasta } », sous un nom numéroté, car son nom d’origine a été perdu.
       *[other] La recherche approfondie a trouvé { $n } fichiers d’après leur contenu. Ils se trouvent dans le dossier « { $pasta } », sous des noms numérotés, car leurs noms d’origine ont été perdus.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] La recherche approfondie a trouvé { $n } fichier d’après son contenu. Il se trouve dans le dossier « { $pasta } », sous un nom numéroté, car son nom d’origine est conservé dans un format que nous ne savons pas lire.
       *[other] La recherche approfondie a trouvé { $n } fichiers d’après leur contenu. Ils se trouvent dans le dossier « { $pasta } », sous des noms numérotés, car leurs noms d’origine sont conservés dans un format que nous ne savons pas lire.
    }
analise-profunda-nada = La recherche approfondie n’a trouvé aucun autre fichier.
analise-profunda-parada = La recherche approfondie a été arrêtée à { $pct } du disque. Voici ce qui a été trouvé jusque-là.
analise-profunda-vazio = Même la recherche approfondie n’a trouvé aucun fichier. Le disque a peut-être été réécrit, ou il est chiffré (avec BitLocker ou LUKS, par exemple). Conservez la copie et, si les fichiers sont importants, adressez-vous à un laboratoire de récupération.
tipo-todos = Tous
tipo-photo = Photos
tipo-video = Vidéos
tipo-document = Documents
tipo-other = Autres
analise-particoes-nenhuma = aucune structure lisible

## 5. Fichiers

arquivos-titulo =
    { $n ->
        [one] { $n } fichier trouvé
       *[other] { $n } fichiers trouvés
    }
arquivos-chip = Simple consultation : rien ne change sur le disque
arquivos-pastas = Dossiers
arquivos-buscar = Rechercher par nom
arquivos-busca-nada = Aucun élément de ce dossier ne contient « { $busca } » dans son nom.
arquivos-buscar-tudo = Rechercher dans tout le disque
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
arquivos-resumo = Intacts : { $integros } · avec défauts : { $problemas }
arquivos-resumo-sem-mapa = Sans carte de copie, impossible de savoir si chaque fichier est complet.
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
estado-unchecked-dica = L’image n’a pas de carte de copie : impossible de savoir si ce fichier est complet.

## 6. Enregistrement

salvar-titulo = Où enregistrer les fichiers ?
salvar-lead =
    { $n ->
        [one] Vous allez enregistrer { $n } fichier ({ $tamanho }). Choisissez un emplacement sur un autre disque, jamais sur le disque en cours de récupération.
       *[other] Vous allez enregistrer { $n } fichiers ({ $tamanho }). Choisissez un emplacement sur un autre disque, jamais sur le disque en cours de récupération.
    }
salvar-escolher = Choisissez où enregistrer les fichiers
salvar-destino = Les fichiers iront dans
salvar-outro-disco = Sur un autre disque
salvar-botao = Enregistrer les fichiers
salvando-titulo = Enregistrement de vos fichiers
salvando-pausado = Enregistrement en pause
salvando-cheio-titulo = La destination est pleine
salvando-lead = Chaque fichier choisi est copié vers la destination. Rien n’est écrit sur le disque d’origine.
salvando-arquivos = Fichiers
salvando-dados = Données
salvando-de = { $feitos } sur { $total }
salvando-cheio = La destination est pleine. Les fichiers déjà enregistrés y sont toujours. Libérez de l’espace et cliquez sur Continuer, ou revenez en arrière pour choisir un autre emplacement.
salvando-nota = Vous pouvez mettre en pause à tout moment : à la reprise, les fichiers déjà enregistrés ne sont pas recopiés.

## 7. Rapport

rel-pronto = C’est fait ! Vos fichiers sont enregistrés
rel-onde =
    { $n ->
        [one] { $n } fichier se trouve dans { $pasta }
       *[other] { $n } fichiers se trouvent dans { $pasta }
    }
rel-salvos = Fichiers enregistrés
rel-ja-salvos = déjà enregistrés : { $n }
rel-com-falhas = Avec défauts
rel-com-falhas-h = endommagés, partiels ou non écrits
rel-disco-lido = Disque lu
rel-ilegiveis = { $tamanho } illisibles
rel-de-imagem = à partir d’une image
rel-duracao = Durée
rel-titulo = Rapport de récupération
rel-saude-titulo = Rapport de diagnostic du disque
rel-arquivo = Rapport Dunmarrow
rel-data = Date
rel-disco = Disque
rel-saude = Santé
rel-smart = Registre S.M.A.R.T.
rel-modo = Mode d’accès
rel-consentimento = Acceptation du risque
rel-copia = Copie sécurisée
rel-imagem = Image
rel-arquivos-salvos = Fichiers enregistrés
rel-profunda = Recherche approfondie
rel-profunda-valor =
    { $n ->
        [one] { $n } fichier trouvé d’après son contenu ({ $pct } du disque)
       *[other] { $n } fichiers trouvés d’après leur contenu ({ $pct } du disque)
    }
rel-destino = Destination
rel-verificacao = Vérification
rel-verificacao-mapa = chaque fichier vérifié sur la carte de la copie
rel-verificacao-sem-mapa = image sans carte de copie
rel-relatorio = Rapport
rel-falharam =
    { $n ->
        [one] { $n } fichier n’a pas pu être écrit.
       *[other] { $n } fichiers n’ont pas pu être écrits.
    }
rel-nao-use = N’utilisez plus le disque « { $disco } ». Il a une panne physique qui peut s’aggraver à chaque utilisation. Conservez-le : un laboratoire pourra peut-être encore récupérer ce qui manque.
rel-imagem-guardada = L’image du disque se trouve toujours dans { $caminho }. Conservez-la jusqu’à ce que vous ayez vérifié les fichiers enregistrés : avec elle, vous pourrez réessayer sans toucher au disque.
rel-outro-disco = Récupérer un autre disque
rel-abrir-pasta = Ouvrir le dossier
rel-salvos-com-falhas =
    { $n ->
        [one] { $n } fichier a été enregistré avec des défauts : une partie n’a pas pu être lue, il peut donc s’ouvrir avec des zones vides ou être incomplet.
       *[other] { $n } fichiers ont été enregistrés avec des défauts : certaines parties n’ont pas pu être lues, ils peuvent donc s’ouvrir avec des zones vides ou être incomplets.
    }
rel-pastas-incompletas = Dossiers qui n’ont pas pu être lus en entier (des fichiers peuvent y manquer)
rel-e-mais =
    { $n ->
        [one] … et { $n } autre fichier
       *[other] … et { $n } autres fichiers
    }
rel-com-falhas-onde = listés dans « { $nome } »
rel-e-mais-relatorio =
    { $n ->
        [one] … et { $n } autre fichier dans le rapport
       *[other] … et { $n } autres fichiers dans le rapport
    }

## Version

lic-versao = Version { $versao }
