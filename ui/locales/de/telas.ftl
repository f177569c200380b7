### Dunmarrow: Texte der Oberfläche auf Deutsch.
### Der Referenzkatalog ist pt-BR: dieselben Kennungen, dieselben Variablen,
### dieselben Abschnitte in derselben Reihenfolge.

## Allgemein

arquivos-n =
    { $n ->
        [one] { $n } Datei
       *[other] { $n } Dateien
    }
voltar = Zurück
continuar = Fortsetzen
cancelar = Abbrechen
pausar = Anhalten
abrir = Öffnen
tentar-de-novo = Erneut versuchen
so-leitura = nur Lesezugriff
passo = Schritt { $n } von 7
particao = Partition { $n }
pasta-apagados = Gelöscht
pasta-sem-pasta = Ohne Ursprungsordner
pasta-recuperados = Mit Dunmarrow gerettet
pasta-conteudo = Anhand des Inhalts gefunden
dur-s = { $s } s
dur-min = { $m } min
dur-h-min = { $h } h { $m } min
eta-quase = fast fertig
eta-calculando = wird berechnet…
eta-menos-minuto = weniger als eine Minute
eta-minutos = etwa { $m } min
eta-horas = zwischen { $lo } und { $hi } Stunden
abrir-falhou = Die Arbeitsumgebung konnte das Element nicht öffnen. Sie finden es hier:

## Titelleiste und Schrittleiste

tb-tema = Helles oder dunkles Design
tb-idioma = Sprache
tb-minimizar = Minimieren
tb-maximizar = Maximieren
tb-fechar = Schließen
trilho-titulo = Ihre Datenrettung
etapa-disco = Datenträger
etapa-saude = Datenträgerzustand
etapa-copia = Sichere Kopie
etapa-analise = Analyse
etapa-arquivos = Dateien
etapa-salvar = Speichern
etapa-relatorio = Bericht
trilho-defeito = Physischer Defekt
trilho-em-andamento = Läuft
trilho-pausada = Angehalten
trilho-parada = Gestoppt
trilho-encontrados =
    { $n ->
        [one] { $n } Datei gefunden
       *[other] { $n } Dateien gefunden
    }
origem-disco = Quelldatenträger
origem-imagem = Abbild des Datenträgers
origem-dica = Dunmarrow liest diese Quelle nur. Es wird nie etwas darauf geschrieben.
modo = Modus
modo-guiado = Geführt
modo-tecnico = Technisch
versao-testes = Testversion

## Arten von Datenträgern

tipo-cartao = Speicherkarte
tipo-pendrive = USB-Stick
tipo-hd-externo = Externe Festplatte
tipo-ssd = Interne SSD
tipo-interno = Interne Festplatte
bus-virtual = virtuell

## Fehler (einer je Fehlercode des Programms)

erro-access-denied = Das System hat das Lesen dieses Datenträgers nicht erlaubt. Schließen Sie Dunmarrow und öffnen Sie es erneut mit Administratorrechten; das System fragt dann nach Ihrem Passwort.
erro-sem-pkexec = Dieser Datenträger kann nur mit Administratorrechten gelesen werden, und das Passwortwerkzeug des Systems, das sie anfordert (pkexec), ist nicht installiert. Installieren Sie das Paket pkexec (auf älteren Systemen policykit-1) und öffnen Sie Dunmarrow erneut.
erro-device-lost = Der Datenträger reagiert nicht mehr. Prüfen Sie das Kabel, schließen Sie den Datenträger direkt am Computer an und versuchen Sie es erneut.
erro-not-found = Der Datenträger oder die Datei wurde nicht gefunden. Vielleicht wurde die Verbindung getrennt.
erro-destination-full = Auf dem Zieldatenträger ist kein Platz mehr. Geben Sie Speicherplatz frei oder wählen Sie einen anderen Ort.
erro-destination-on-source = Auf den Datenträger, den wir retten, können wir nicht schreiben. Wählen Sie einen anderen Datenträger.
erro-invalid = Diese Datei sieht nicht wie ein gültiges Abbild eines Datenträgers aus.
erro-unreadable = Die Struktur dieser Partition konnte nicht gelesen werden.
erro-no-scan = Die Analyse ist verloren gegangen. Gehen Sie zurück und analysieren Sie das Abbild erneut.
erro-io = Beim Lesen oder Schreiben ist etwas schiefgegangen.
erro-access-denied-pasta = Das System erlaubt Dunmarrow nicht, in diesen Ordner zu schreiben. Wählen Sie einen anderen Ordner, zum Beispiel einen in Ihrem persönlichen Ordner.
erro-access-denied-imagem = Das System hat das Lesen dieses Abbilds nicht erlaubt. Wählen Sie ein Abbild, das Ihr Benutzerkonto lesen darf, oder kopieren Sie es zuerst in Ihren persönlichen Ordner.

## 1. Datenträger

disco-titulo = Auf welchem Datenträger sind Ihre Dateien?
disco-lead = Wählen Sie den Datenträger (Festplatte, Speicherkarte oder USB-Stick), von dem Ihre Dateien verschwunden sind. Zuerst prüfen wir nur den Zustand; es wird nichts darauf geschrieben.
disco-lista = Angeschlossene Datenträger
disco-procurando = Datenträger werden gesucht…
disco-nenhum = Kein Datenträger gefunden. Schließen Sie den Datenträger an, warten Sie einige Sekunden und klicken Sie auf „Liste aktualisieren“.
disco-sem-admin = Dunmarrow läuft nicht mit Administratorrechten und kann deshalb keine Datenträger lesen. Schließen Sie das Programm und öffnen Sie es erneut; das System fragt dann nach Ihrem Passwort.
disco-sem-pkexec = Dunmarrow kann keine Datenträger lesen: Das Passwortwerkzeug des Systems (pkexec) ist nicht installiert, daher können keine Administratorrechte angefordert werden. Installieren Sie das Paket pkexec (auf älteren Systemen policykit-1) und öffnen Sie Dunmarrow erneut.
disco-usados = { $tamanho } belegt
disco-sem-letra = nicht eingebunden
disco-sistema = Systemdatenträger
disco-sistema-aviso = Das System dieses Computers läuft von diesem Datenträger und schreibt ständig darauf, was gelöschte Dateien überschreiben kann. Wenn die Dateien wichtig sind, fahren Sie den Computer herunter und retten Sie diesen Datenträger von einem anderen Computer aus.
disco-nao-achou = Sie sehen Ihren Datenträger nicht?
disco-atualizar = Liste aktualisieren
disco-ja-tenho-imagem = Ich habe schon ein Abbild des Datenträgers
disco-imagem-titulo = Abbild eines Datenträgers öffnen
disco-imagem-filtro = Abbilder von Datenträgern
disco-selecione = Wählen Sie einen Datenträger, um fortzufahren
disco-so-leitura = Nur Lesezugriff: Auf diesen Datenträger wird nichts geschrieben
disco-verificar = Datenträger prüfen
promessa-leitura = Nur Lesezugriff
promessa-leitura-d = Auf den Datenträger, den Sie retten, schreiben wir nie etwas.
promessa-ver = Erst ansehen, dann speichern
promessa-ver-d = Sie sehen die gefundenen Dateien und wählen aus, welche gespeichert werden.
promessa-pausar = Jederzeit anhalten
promessa-pausar-d = Sie können aufhören und später dort weitermachen, wo Sie aufgehört haben.

## 2. Zustand des Datenträgers

saude-testando = { $disco } wird geprüft
saude-testando-lead = Wir lesen kleine Stichproben, über den Datenträger verteilt, und sehen, wie er reagiert. Das dauert nicht lange, und es wird nichts geschrieben.
saude-pontos = { $feitos } von { $total } Stellen gelesen
saude-so-leitura = Nur Lesezugriff: Der Test schreibt nichts
saude-erro-titulo = Der Datenträger konnte nicht geprüft werden
saude-resultado = Ergebnis der Prüfung
saude-semaforo-green = Grünes Licht: Der Datenträger lässt sich gut lesen
saude-semaforo-amber = Gelbes Licht: Der Datenträger ist langsam
saude-semaforo-red = Rotes Licht: physischer Defekt
saude-chip-healthy = In Ordnung
saude-chip-slow = Langsam
saude-chip-failing = Physischer Defekt
saude-titulo-healthy = Dieser Datenträger lässt sich gut lesen
saude-titulo-slow = Dieser Datenträger liest an manchen Stellen langsam
saude-titulo-failing = Dieser Datenträger zeigt Anzeichen eines physischen Defekts
saude-sumiu-titulo = Der Datenträger hat während des Tests nicht mehr reagiert
saude-disco = { $disco }, { $tamanho }.
saude-texto-healthy = Alle Stellen wurden fehlerfrei und in normaler Geschwindigkeit gelesen. Vermutlich wurden die Dateien gelöscht oder der Datenträger formatiert, und dann stehen die Chancen auf Rettung gut.
saude-texto-slow = Alle Stellen wurden gelesen, manche aber sehr langsam. Das kann beginnender Verschleiß sein. Wir kopieren im Schonmodus für empfindliche Datenträger, mit besonderer Vorsicht.
saude-texto-failing = Einige Stellen konnten nicht gelesen werden. Vieles lässt sich noch retten, aber jeder Lesevorgang nutzt den Datenträger weiter ab.
saude-sumiu = Das liegt meist an einem schlechten Kabel, an zu wenig Strom am USB-Anschluss oder an einem defekten Datenträger. Schließen Sie den Datenträger direkt am Computer an und versuchen Sie es erneut.
saude-met-erros = Stellen mit Fehlern
saude-met-erros-h =
    { $n ->
        [one] von { $n } geprüften Stelle
       *[other] von { $n } geprüften Stellen
    }
saude-met-lentas = Langsame Lesevorgänge
saude-met-lentas-h = über 1,5 s je Stelle
saude-met-leitura = Lesegeschwindigkeit
saude-met-leitura-h = Mittel der erfolgreichen Lesevorgänge
saude-met-tempo = Dauer der Kopie
saude-met-tempo-h = geschätzt für den ganzen Datenträger
saude-detalhes = Technische Details
saude-d-caminho = Gerät
saude-d-serie = Seriennummer
saude-d-amostras = Gelesene Stichproben
saude-d-mais-lenta = Langsamster Lesevorgang
saude-nota-copia = Bevor wir nach Dateien suchen, erstellen wir eine sichere Kopie des ganzen Datenträgers. Danach arbeiten wir nur noch mit der Kopie und schonen das Original.
saude-o-que-fazer = Wie es jetzt weitergeht
saude-continuar = Weiter zur Kopie
saude-texto-smart-bad = Die Prüfstellen wurden gelesen, aber der Datenträger selbst verzeichnet Schäden. Vieles lässt sich noch retten, aber jeder Lesevorgang nutzt den Datenträger weiter ab.
saude-met-tempo-incerto = nicht abschätzbar: einige Stellen konnten nicht gelesen werden

## 2a. Die eigenen Zustandsdaten des Datenträgers (S.M.A.R.T.)

smart-titulo = Zustandsdaten des Datenträgers (S.M.A.R.T.)
smart-chip-good = Keine Warnungen
smart-chip-attention = Achtung
smart-chip-bad = Schäden verzeichnet
smart-ok = Der Datenträger verzeichnet keine Probleme.
smart-horas = Betriebszeit
smart-temp = Temperatur
smart-f-past-threshold = „{ $nome }“ hat den vom Hersteller festgelegten Grenzwert für einen Ausfall überschritten.
smart-f-reallocated =
    { $n ->
        [one] { $n } defekter Sektor wurde bereits durch einen Reservesektor ersetzt.
       *[other] { $n } defekte Sektoren wurden bereits durch Reservesektoren ersetzt.
    }
smart-f-pending =
    { $n ->
        [one] { $n } Sektor konnte nicht gelesen werden und wartet darauf, ersetzt zu werden.
       *[other] { $n } Sektoren konnten nicht gelesen werden und warten darauf, ersetzt zu werden.
    }
smart-f-uncorrectable =
    { $n ->
        [one] Der Datenträger hat { $n } Lesefehler verzeichnet, den er nicht korrigieren konnte.
       *[other] Der Datenträger hat { $n } Lesefehler verzeichnet, die er nicht korrigieren konnte.
    }
smart-f-cable =
    { $n ->
        [one] { $n } Übertragungsfehler. Das liegt meist am Kabel, am USB-Anschluss oder am Gehäuse, nicht am Datenträger.
       *[other] { $n } Übertragungsfehler. Das liegt meist am Kabel, am USB-Anschluss oder am Gehäuse, nicht am Datenträger.
    }
smart-f-media-errors =
    { $n ->
        [one] Der Datenträger hat { $n } Datenfehler verzeichnet.
       *[other] Der Datenträger hat { $n } Datenfehler verzeichnet.
    }
smart-f-nvme-critical = Der Datenträger hat eine kritische Zustandswarnung gemeldet.
smart-f-spare-low = Die Reserveblöcke der SSD liegen unter dem Minimum ({ $n } %).
smart-f-worn = Die SSD hat bereits { $n } % der vom Hersteller erwarteten Lebensdauer verbraucht.
smart-f-hot = Der Datenträger ist heiß ({ $n } °C). Stellen Sie ihn nach Möglichkeit an einen besser belüfteten Ort.
smart-indisponivel-not-supported = Diese Art von Datenträger hat keine Zustandsdaten. Bei USB-Sticks und Speicherkarten ist das normal.
smart-indisponivel-bridge = Das USB-Gehäuse dieses Datenträgers gibt die Zustandsdaten nicht weiter. Der Lesetest oben gilt trotzdem.
smart-indisponivel-disabled = Die Zustandsdaten sind auf diesem Datenträger abgeschaltet, und wir ändern diese Einstellung nicht.
smart-indisponivel-invalid = Der Datenträger hat Zustandsdaten geliefert, die nicht stimmig sind; deshalb verwenden wir sie nicht.
smart-indisponivel-access-denied = Um die Zustandsdaten zu lesen, braucht Dunmarrow Administratorrechte; das System fragt beim Öffnen von Dunmarrow nach Ihrem Passwort.
smart-indisponivel-io = Die Zustandsdaten dieses Datenträgers konnten nicht gelesen werden.
smart-col-item = Eintrag
smart-col-valor = Wert
smart-col-pior = Schlechtester
smart-col-limite = Grenzwert
smart-col-bruto = Rohwert

## 2b. Warnung bei physischem Defekt und Labor

alerta-titulo = Dieser Datenträger hat einen physischen Defekt
alerta-texto = Der Test konnte { $erros } von { $total } Stellen nicht lesen.
alerta-texto-smart = Der Datenträger selbst verzeichnet: { $motivo }
alerta-risco = Jeder weitere Lesevorgang kann den Defekt verschlimmern. Wenn die Dateien wichtig sind, ist es am sichersten, jetzt aufzuhören und den Datenträger in ein Datenrettungslabor zu bringen.
alerta-opcao-1 = Empfohlen
alerta-opcao-2 = Andere Möglichkeit
alerta-lab-titulo = In ein Labor bringen
alerta-lab-texto = Ein Labor hat Geräte, die für das Lesen defekter Datenträger gebaut sind, und öffnet den Datenträger bei Bedarf im Reinraum. Das ist die beste Chance, alles zurückzubekommen.
alerta-preco-tipico = Üblicher Preis
alerta-preco = 300 bis 2.000 €
alerta-preco-nota = Das hängt vom Defekt und vom Datenträger ab. Holen Sie zuerst ein Angebot ein; viele Labore berechnen nichts, wenn sie nichts retten können.
alerta-lab-botao = Laborbesuch vorbereiten
alerta-sozinho-titulo = Selbst versuchen
alerta-sozinho-texto = Wir kopieren den Datenträger im Schonmodus: zuerst die leichten Bereiche, dann die schwierigen, ohne zu beharren. Das klappt in vielen Fällen gut, kann den Defekt aber verschlimmern.
alerta-consentimento = Ich verstehe, dass das Weitermachen den Zustand des Datenträgers verschlechtern und die spätere Arbeit eines Labors erschweren kann.
alerta-continuar-fragil = Im Schonmodus fortfahren
alerta-registro = Ihre Entscheidung wird mit Datum und Uhrzeit im Bericht vermerkt.
alerta-nada-gravado = Bisher wurde nichts auf den Datenträger geschrieben
lab-titulo = So bringen Sie den Datenträger ins Labor
lab-lead = Diese Schritte schützen, was noch zu retten ist. Der Diagnosebericht hilft dem Labor, den Fall zu verstehen.
lab-passo-1 = Trennen Sie den Datenträger
lab-passo-1-d = Werfen Sie ihn sicher aus und schließen Sie ihn nicht wieder an: Bei jedem Einschalten kann sich der Defekt verschlimmern.
lab-passo-2 = Bewahren Sie ihn sorgfältig auf
lab-passo-2-d = In einem antistatischen Beutel oder in Papier eingewickelt, fern von Wärme, Magneten und Stößen.
lab-passo-3 = Speichern Sie den Diagnosebericht
lab-passo-3-d = Verwenden Sie die Schaltfläche unten und bringen Sie die Datei zusammen mit dem Datenträger mit, auf einem USB-Stick oder ausgedruckt.
lab-passo-4 = Holen Sie Angebote ein
lab-passo-4-d = Vergleichen Sie zwei oder drei Labore. Lassen Sie niemanden den Datenträger außerhalb eines Reinraums öffnen.
lab-perguntas = Fragen an das Labor
lab-pergunta-1 = Haben Sie einen Reinraum?
lab-pergunta-2 = Ist das Angebot kostenlos?
lab-pergunta-3 = Kostet es etwas, wenn nichts gerettet wird?
lab-pergunta-4 = Wie und wann bekomme ich meine Dateien zurück?
lab-salvar = Diagnosebericht speichern
lab-salvar-titulo = Wo soll der Diagnosebericht gespeichert werden?
lab-arquivo = Dunmarrow-Diagnose
lab-salvo = Bericht gespeichert:

## 3. Sichere Kopie

destino-titulo = Wohin soll die Kopie des Datenträgers?
destino-lead = Wir kopieren den ganzen Datenträger ({ $tamanho }) in eine Abbilddatei auf einem anderen Datenträger. Danach suchen wir Ihre Dateien in dieser Kopie und schonen das Original.
destino-livres = { $tamanho } frei
destino-sem-espaco = zu wenig Platz
destino-no-disco = Auf dem Datenträger, der gerettet wird
destino-sem-acesso = Das System erlaubt hier kein Schreiben
destino-removivel = Wechseldatenträger
destino-outra-pasta = Anderen Ordner wählen…
destino-escolher = Wählen Sie, wo die Kopie des Datenträgers liegen soll
destino-de = Von
destino-para = Nach
destino-continuar = Hier liegt bereits eine teilweise Kopie dieses Datenträgers ({ $pct } kopiert). Wir machen dort weiter, wo sie aufgehört hat.
destino-ja-completa = Hier liegt bereits eine vollständige Kopie dieses Datenträgers. Sie wird verwendet, ohne alles erneut zu kopieren.
destino-continua-aqui = setzt die Kopie fort, die schon hier liegt, noch { $tamanho }
destino-fragil = Schonmodus: Wir kopieren zuerst die leichten Bereiche und heben die schwierigen für den Schluss auf, ohne bei ihnen zu beharren.
destino-botao = Kopie starten
destino-botao-continuar = Kopie fortsetzen
copia-modo-fragil = Schonmodus
copia-fase-1 = Der Datenträger wird kopiert
copia-fase-2 = Zurück zu den Problembereichen
copia-fase-3 = Es wird Sektor für Sektor gelesen
copia-lead-1 = Zuerst kopieren wir alles, was sich leicht lesen lässt. Problembereiche kommen später dran.
copia-lead-2 = Jetzt kehren wir zu den Rändern der Problembereiche zurück, um zu retten, was sich noch lesen lässt.
copia-lead-3 = Zum Schluss lesen wir Sektor für Sektor, was zwischen den Fehlstellen liegt, um jedes Stück zu retten, das noch antwortet.
copia-etapa-1 = Schneller Durchgang
copia-etapa-2 = Ränder der Fehlstellen
copia-etapa-3 = Sektor für Sektor
copia-etapa-3-fragil = entfällt im Schonmodus
copia-pausada = Kopie angehalten
copia-sumiu-titulo = Der Datenträger reagiert nicht mehr
copia-cheio-titulo = Das Ziel ist voll
copia-copiado = Kopiert
copia-de = von { $tamanho }
copia-restante = Restzeit
copia-ultima = Letzter Lesevorgang
copia-agora = gerade eben
copia-problema = Mit Problemen
copia-areas =
    { $n ->
        [one] { $n } Bereich
       *[other] { $n } Bereiche
    }
copia-enquanto = Während die Kopie läuft
copia-dica-1 = Lassen Sie den Computer eingeschaltet und nicht in den Ruhezustand gehen.
copia-dica-2 = Berühren Sie weder das Kabel noch den Datenträger. Wird der Datenträger getrennt, geht die Kopie dort weiter, wo sie aufgehört hat.
copia-dica-3 = Das kann Stunden dauern. Sie müssen nicht zusehen: Der Fortschritt wird laufend gespeichert.
copia-erros-leitura = Lesefehler
copia-sumiu = Der Datenträger reagiert nicht mehr. Was bisher kopiert wurde, bleibt erhalten. Prüfen Sie das Kabel, schließen Sie den Datenträger direkt am Computer an und klicken Sie auf „Fortsetzen“.
copia-cheio = Auf dem Zieldatenträger ist kein Platz mehr. Was bisher kopiert wurde, bleibt erhalten. Geben Sie dort Speicherplatz frei und klicken Sie auf „Fortsetzen“.
copia-cheio-ainda = Auf dem Zieldatenträger ist immer noch kein Platz, daher konnte die Kopie nicht weiterlaufen. Geben Sie dort mehr Speicherplatz frei und klicken Sie auf „Fortsetzen“, oder gehen Sie zurück und wählen Sie einen anderen Ort.
copia-parar-lab = Anhalten und ins Labor bringen
copia-continua-depois = Die Kopie geht dort weiter, wo sie aufgehört hat.
mapa-titulo = Karte des Datenträgers
mapa-escala = jedes Feld ≈ { $tamanho }
mapa-passe-mouse = Zeigen Sie auf die Karte, um Einzelheiten zu sehen
mapa-bloco = Block { $n } · { $de } bis { $ate } · { $estado }
mapa-ok = Kopiert
mapa-skip = Mit Problemen, wird erneut versucht
mapa-bad = Nicht lesbar
mapa-unread = Noch nicht gelesen
mapa-lendo = Wird gerade gelesen

## 4. Analyse

analise-titulo = Ihre Dateien werden gesucht
analise-titulo-copia = Kopie fertig. Ihre Dateien werden gesucht
analise-pronto =
    { $n ->
        [one] Wir haben { $n } Datei gefunden
       *[other] Wir haben { $n } Dateien gefunden
    }
analise-vazio-titulo = Wir haben keine Dateien gefunden
analise-erro-titulo = Die Analyse konnte nicht abgeschlossen werden
analise-lead-copia = Wir haben { $pct } des Datenträgers kopiert. Jetzt suchen wir Ihre Dateien in der Kopie, ohne den ursprünglichen Datenträger anzurühren.
analise-lead-imagem = Wir lesen das Abbild des Datenträgers, um Ordner und Namen wiederherzustellen. Es wird nichts darauf geschrieben.
analise-etapa-1 = Struktur des Datenträgers lesen
analise-etapa-2 = Ordner und Namen wiederherstellen
analise-etapa-3 = Jede Datei mit der Karte der Kopie abgleichen
analise-particoes =
    { $n ->
        [one] { $n } Partition ({ $fs })
       *[other] { $n } Partitionen ({ $fs })
    }
analise-pastas =
    { $n ->
        [one] { $n } Ordner
       *[other] { $n } Ordner
    }
analise-conferidos =
    { $n ->
        [one] { $n } Datei abgeglichen
       *[other] { $n } Dateien abgeglichen
    }
analise-sem-mapa = keine Karte der Kopie
analise-danificados =
    { $n ->
        [one] { $n } Datei liegt teilweise in Bereichen des Datenträgers, die nicht gelesen werden konnten. Sie ist in der Liste gekennzeichnet.
       *[other] { $n } Dateien liegen teilweise in Bereichen des Datenträgers, die nicht gelesen werden konnten. Sie sind in der Liste gekennzeichnet.
    }
analise-incompletos =
    { $n ->
        [one] { $n } Datei oder Ordner konnte nur teilweise gelesen werden: In der Liste oder in den gespeicherten Dateien kann ein Teil des Inhalts fehlen. Alles, was gelesen werden konnte, wird angezeigt.
       *[other] { $n } Dateien oder Ordner konnten nur teilweise gelesen werden: In der Liste oder in den gespeicherten Dateien kann ein Teil ihres Inhalts fehlen. Alles, was gelesen werden konnte, wird angezeigt.
    }
analise-pastas-incompletas = Einige Ordner konnten nicht vollständig gelesen werden, daher können Dateien daraus in der Liste fehlen. Die Tiefensuche kann Fotos, Videos und Dokumente trotzdem anhand ihres Inhalts finden.
analise-apagados =
    { $n ->
        [one] Außerdem haben wir { $n } gelöschte Datei gefunden. Sie liegt im Ordner „{ $pasta }“ und ist zunächst nicht ausgewählt, weil gelöschte Dateien oft schon überschrieben sind.
       *[other] Außerdem haben wir { $n } gelöschte Dateien gefunden. Sie liegen im Ordner „{ $pasta }“ und sind zunächst nicht ausgewählt, weil sie oft schon überschrieben sind.
    }
analise-nao-suportadas =
    { $n ->
        [one] { $n } Partition verwendet ein Format, das wir noch nicht lesen können ({ $fs }).
       *[other] { $n } Partitionen verwenden Formate, die wir noch nicht lesen können ({ $fs }).
    }
fs-desconhecido = unbekanntes Format
analise-formato-outro = Dieser Datenträger verwendet ein Format, das wir nicht lesen können ({ $fs }), zum Beispiel von Linux oder einem Mac. Die Dateien darauf sind wahrscheinlich unversehrt, und die Tiefensuche kann Fotos und Dokumente trotzdem anhand ihres Inhalts finden.
analise-nao-abertas =
    { $n ->
        [one] { $n } Partition konnte nicht gelesen werden ({ $fs }), vielleicht ist ihre Struktur beschädigt.
       *[other] { $n } Partitionen konnten nicht gelesen werden ({ $fs }), vielleicht ist ihre Struktur beschädigt.
    }
analise-vazio = Die Struktur des Datenträgers wurde nicht gefunden: Er wurde vielleicht formatiert oder ist stark beschädigt. Die Tiefensuche findet Fotos, Videos und Dokumente anhand ihres Inhalts, ohne auf die Struktur angewiesen zu sein.
analise-poucos-minutos = Das dauert meist nur wenige Minuten.
analise-original-livre = Der ursprüngliche Datenträger wird nicht mehr gebraucht: Ab hier geschieht alles mit der Kopie.
analise-ver = Dateien ansehen
analise-vazio-volume = Die Struktur des Datenträgers wurde gefunden, aber sie enthält keine Dateien, auch keine gelöschten: Der Datenträger wurde vielleicht formatiert. Die Tiefensuche findet Fotos, Videos und Dokumente anhand ihres Inhalts, ohne auf die Struktur angewiesen zu sein.
analise-titulo-profunda = Tiefensuche läuft
analise-lead-profunda = Wir durchsuchen die ganze Kopie anhand des Inhalts nach Fotos, Videos und Dokumenten. So gefundene Dateien behalten ihre ursprünglichen Namen nicht.
analise-etapa-4 = Dateien anhand ihres Inhalts suchen
analise-profunda-progresso =
    { $n ->
        [one] { $pct } · { $n } gefunden
       *[other] { $pct } · { $n } gefunden
    }
analise-profunda-oferta = Möchten Sie weitersuchen? Die Tiefensuche findet Fotos, Videos und Dokumente anhand ihres Inhalts, auch ohne die Struktur des Datenträgers. Sie kann lange dauern.
analise-profunda-botao = Tiefensuche starten
analise-profunda-parar = Tiefensuche beenden
analise-profunda-demora = Die Tiefensuche kann Stunden dauern. Sie können sie jederzeit beenden und behalten, was gefunden wurde.
analise-profunda-achou =
    { $n ->
        [one] Die Tiefensuche hat { $n } Datei anhand ihres Inhalts gefunden. Sie liegt im Ordner „{ $pasta }“ und hat einen nummerierten Namen, weil ihr ursprünglicher Name verloren ist.
       *[other] Die Tiefensuche hat { $n } Dateien anhand ihres Inhalts gefunden. Sie liegen im Ordner „{ $pasta }“ und haben nummerierte Namen, weil ihre ursprünglichen Namen verloren sind.
    }
analise-profunda-achou-formato =
    { $n ->
        [one] Die Tiefensuche hat { $n } Datei anhand ihres Inhalts gefunden. Sie liegt im Ordner „{ $pasta }“ und hat einen nummerierten Namen, weil ihr ursprünglicher Name in einem Format steht, das wir nicht lesen können.
       *[other] Die Tiefensuche hat { $n } Dateien anhand ihres Inhalts gefunden. Sie liegen im Ordner „{ $pasta }“ und haben nummerierte Namen, weil ihre ursprünglichen Namen in einem Format stehen, das wir nicht lesen können.
    }
analise-profunda-nada = Die Tiefensuche hat keine weiteren Dateien gefunden.
analise-profunda-parada = Die Tiefensuche wurde bei { $pct } des Datenträgers beendet. Angezeigt wird, was bis dahin gefunden wurde.
analise-profunda-vazio = Auch die Tiefensuche hat keine Dateien gefunden. Der Datenträger wurde vielleicht überschrieben oder ist verschlüsselt (zum Beispiel mit BitLocker oder LUKS). Bewahren Sie die Kopie auf und wenden Sie sich an ein Datenrettungslabor, wenn die Dateien wichtig sind.
tipo-todos = Alle
tipo-photo = Fotos
tipo-video = Videos
tipo-document = Dokumente
tipo-other = Sonstige
analise-particoes-nenhuma = keine lesbare Struktur

## 5. Dateien

arquivos-titulo =
    { $n ->
        [one] { $n } Datei gefunden
       *[other] { $n } Dateien gefunden
    }
arquivos-chip = Nur ansehen: Auf dem Datenträger ändert sich nichts
arquivos-pastas = Ordner
arquivos-buscar = Nach Namen suchen
arquivos-busca-nada = Nichts in diesem Ordner hat „{ $busca }“ im Namen.
arquivos-buscar-tudo = Auf dem ganzen Datenträger suchen
arquivos-grade = Rasteransicht
arquivos-lista = Listenansicht
arquivos-na-pasta =
    { $n ->
        [one] { $n } Datei in diesem Ordner
       *[other] { $n } Dateien in diesem Ordner
    }
arquivos-resultados =
    { $n ->
        [one] { $n } Treffer
       *[other] { $n } Treffer
    }
arquivos-marcar-tudo = Alle auswählen
arquivos-desmarcar-tudo = Auswahl aufheben
arquivos-marcar-pasta = Ordner „{ $nome }“ auswählen
arquivos-mais =
    { $n ->
        [one] Mehr anzeigen (noch { $n })
       *[other] Mehr anzeigen (noch { $n })
    }
arquivos-selecionados =
    { $n ->
        [one] Datei ausgewählt
       *[other] Dateien ausgewählt
    }
arquivos-resumo = Intakt: { $integros } · mit Fehlern: { $problemas }
arquivos-resumo-sem-mapa = Ohne Karte der Kopie lässt sich nicht sagen, ob jede Datei vollständig ist.
arquivos-salvar = Ausgewählte speichern
col-nome = Name
col-pasta = Ordner
col-tamanho = Größe
col-situacao = Zustand
col-data = Geändert am
estado-intact = Intakt
estado-damaged = Beschädigt
estado-partial = Teilweise
estado-unchecked = Nicht abgeglichen
estado-intact-dica = Alle Daten dieser Datei wurden vom Datenträger kopiert.
estado-damaged-dica = Ein Teil dieser Datei lag in einem Bereich des Datenträgers, der nicht gelesen werden konnte. Sie wird mit diesem Teil leer gespeichert.
estado-partial-dica = Der Datenträger gibt nur an, wo diese Datei beginnt. Sie wird so weit wie möglich gespeichert.
estado-unchecked-dica = Das Abbild hat keine Karte der Kopie, daher lässt sich nicht sagen, ob diese Datei vollständig ist.

## 6. Speichern

salvar-titulo = Wohin sollen die Dateien?
salvar-lead =
    { $n ->
        [one] Sie speichern { $n } Datei ({ $tamanho }). Wählen Sie einen Ort auf einem anderen Datenträger, niemals auf dem Datenträger, der gerettet wird.
       *[other] Sie speichern { $n } Dateien ({ $tamanho }). Wählen Sie einen Ort auf einem anderen Datenträger, niemals auf dem Datenträger, der gerettet wird.
    }
salvar-escolher = Wählen Sie, wo die Dateien gespeichert werden sollen
salvar-destino = Die Dateien kommen nach
salvar-outro-disco = Auf einem anderen Datenträger
salvar-botao = Dateien speichern
salvando-titulo = Ihre Dateien werden gespeichert
salvando-pausado = Speichern angehalten
salvando-cheio-titulo = Das Ziel ist voll
salvando-lead = Jede ausgewählte Datei wird an das Ziel kopiert. Auf den Quelldatenträger wird nichts geschrieben.
salvando-arquivos = Dateien
salvando-dados = Daten
salvando-de = { $feitos } von { $total }
salvando-cheio = Am Ziel ist kein Platz mehr. Die bisher gespeicherten Dateien bleiben dort. Geben Sie Speicherplatz frei und klicken Sie auf „Fortsetzen“, oder gehen Sie zurück und wählen Sie einen anderen Ort.
salvando-nota = Sie können jederzeit anhalten: Beim Fortsetzen werden bereits gespeicherte Dateien nicht erneut kopiert.

## 7. Bericht

rel-pronto = Geschafft! Ihre Dateien sind gespeichert
rel-onde =
    { $n ->
        [one] { $n } Datei liegt in { $pasta }
       *[other] { $n } Dateien liegen in { $pasta }
    }
rel-salvos = Gespeicherte Dateien
rel-ja-salvos = bereits gespeichert: { $n }
rel-com-falhas = Mit Fehlern
rel-com-falhas-h = beschädigt, teilweise oder nicht geschrieben
rel-disco-lido = Datenträger gelesen
rel-ilegiveis = { $tamanho } nicht lesbar
rel-de-imagem = aus einem Abbild
rel-duracao = Dauer
rel-titulo = Bericht zur Datenrettung
rel-saude-titulo = Diagnosebericht des Datenträgers
rel-arquivo = Dunmarrow-Bericht
rel-data = Datum
rel-disco = Datenträger
rel-saude = Zustand
rel-smart = S.M.A.R.T.-Daten
rel-modo = Zugriffsart
rel-consentimento = Risiko akzeptiert
rel-copia = Sichere Kopie
rel-imagem = Abbild
rel-arquivos-salvos = Gespeicherte Dateien
rel-profunda = Tiefensuche
rel-profunda-valor =
    { $n ->
        [one] { $n } Datei anhand des Inhalts gefunden ({ $pct } des Datenträgers)
       *[other] { $n } Dateien anhand des Inhalts gefunden ({ $pct } des Datenträgers)
    }
rel-destino = Ziel
rel-verificacao = Prüfung
rel-verificacao-mapa = jede Datei mit der Karte der Kopie abgeglichen
rel-verificacao-sem-mapa = Abbild ohne Karte der Kopie
rel-relatorio = Bericht
rel-falharam =
    { $n ->
        [one] { $n } Datei konnte nicht geschrieben werden.
       *[other] { $n } Dateien konnten nicht geschrieben werden.
    }
rel-nao-use = Verwenden Sie den Datenträger „{ $disco }“ nicht mehr. Er hat einen physischen Defekt, der sich bei jeder Benutzung verschlimmern kann. Bewahren Sie ihn auf: Ein Labor kann vielleicht noch retten, was fehlt.
rel-imagem-guardada = Das Abbild des Datenträgers liegt weiterhin unter { $caminho }. Bewahren Sie es auf, bis Sie die gespeicherten Dateien geprüft haben: Damit können Sie es erneut versuchen, ohne den Datenträger anzurühren.
rel-outro-disco = Anderen Datenträger retten
rel-abrir-pasta = Ordner öffnen
rel-salvos-com-falhas =
    { $n ->
        [one] { $n } Datei wurde mit Fehlern gespeichert: Ein Teil davon ließ sich nicht lesen, sie kann daher Lücken haben oder zu früh enden.
       *[other] { $n } Dateien wurden mit Fehlern gespeichert: Teile davon ließen sich nicht lesen, sie können daher Lücken haben oder zu früh enden.
    }
rel-pastas-incompletas = Ordner, die nicht vollständig gelesen werden konnten (Dateien daraus können fehlen)
rel-e-mais =
    { $n ->
        [one] … und { $n } weitere Datei
       *[other] … und { $n } weitere Dateien
    }
rel-com-falhas-onde = aufgeführt in „{ $nome }“
rel-e-mais-relatorio =
    { $n ->
        [one] … und { $n } weitere Datei im Bericht
       *[other] … und { $n } weitere Dateien im Bericht
    }

## Version

lic-versao = Version { $versao }
