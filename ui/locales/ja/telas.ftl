### Dunmarrow：日本語のインターフェース文言。
### 参照カタログは pt-BR です。同じID、同じ変数、同じ順序の同じセクションを持ちます。
### 日本語では数による変化がないため、選択式は使いません。

## 全般

arquivos-n = { $n }個のファイル
voltar = 戻る
continuar = 続ける
cancelar = キャンセル
pausar = 一時停止
abrir = 開く
tentar-de-novo = もう一度試す
so-leitura = 読み取り専用
passo = ステップ{ $n }/7
particao = パーティション{ $n }
pasta-apagados = 削除されたファイル
pasta-sem-pasta = 元のフォルダー不明
pasta-recuperados = Dunmarrowで復元したファイル
pasta-conteudo = 中身から見つかったファイル
dur-s = { $s }秒
dur-min = { $m }分
dur-h-min = { $h }時間{ $m }分
eta-quase = まもなく完了
eta-calculando = 計算中…
eta-menos-minuto = 1分未満
eta-minutos = 約{ $m }分
eta-horas = { $lo }〜{ $hi }時間
abrir-falhou = デスクトップ環境で開けませんでした。場所は次のとおりです：

## タイトルバーとステップ表示

tb-tema = ライトテーマ／ダークテーマ
tb-idioma = 言語
tb-minimizar = 最小化
tb-maximizar = 最大化
tb-fechar = 閉じる
trilho-titulo = 復元の流れ
etapa-disco = ディスク
etapa-saude = ディスクの健康状態
etapa-copia = 安全なコピー
etapa-analise = 分析
etapa-arquivos = ファイル
etapa-salvar = 保存
etapa-relatorio = レポート
trilho-defeito = 物理的な故障
trilho-em-andamento = 実行中
trilho-pausada = 一時停止中
trilho-parada = 停止
trilho-encontrados = { $n }個のファイルを発見
origem-disco = 元のディスク
origem-imagem = ディスクイメージ
origem-dica = Dunmarrowはこのソースを読み取るだけです。書き込むことはありません。
modo = モード
modo-guiado = ガイド
modo-tecnico = テクニカル
versao-testes = テスト版

## ディスクの種類

tipo-cartao = メモリーカード
tipo-pendrive = USBメモリ
tipo-hd-externo = 外付けドライブ
tipo-ssd = 内蔵SSD
tipo-interno = 内蔵ディスク
bus-virtual = 仮想

## エラー（プログラムのエラーコードごとに1つ）

erro-access-denied = システムがこのディスクの読み取りを許可しませんでした。Dunmarrowを閉じ、管理者権限でもう一度開いてください。システムがパスワードを求めます。
erro-sem-pkexec = このディスクを読み取るには管理者権限が必要ですが、それを求めるシステムのパスワード入力ツール（pkexec）がインストールされていません。pkexecパッケージ（古いシステムではpolicykit-1）をインストールしてから、Dunmarrowをもう一度開いてください。
erro-device-lost = ディスクが応答しなくなりました。ケーブルを確認し、ディスクをコンピューターに直接つないで、もう一度お試しください。
erro-not-found = ディスクまたはファイルが見つかりません。接続が外れた可能性があります。
erro-destination-full = 保存先のディスクの空き容量がなくなりました。空き容量を増やすか、別の場所を選んでください。
erro-destination-on-source = 復元中のディスクには書き込めません。別のディスクを選んでください。
erro-invalid = このファイルは有効なディスクイメージではないようです。
erro-unreadable = このパーティションの構造を読み取れませんでした。
erro-no-scan = 分析結果が失われました。前の画面に戻り、イメージをもう一度分析してください。
erro-io = 読み取りまたは書き込みの途中で問題が発生しました。
erro-access-denied-pasta = システムがこのフォルダーへの書き込みを許可していません。別のフォルダー（ホームフォルダー内のフォルダーなど）を選んでください。
erro-access-denied-imagem = システムがこのディスクイメージの読み取りを許可しませんでした。お使いのユーザーアカウントで読み取れるイメージを選ぶか、先にホームフォルダーへコピーしてください。

## 1. ディスク

disco-titulo = ファイルはどのディスクにありましたか？
disco-lead = ファイルが消えたディスク、カード、USBメモリを選んでください。まずは健康状態を確認するだけで、何も書き込みません。
disco-lista = 接続されているディスク
disco-procurando = ディスクを探しています…
disco-nenhum = ディスクが見つかりません。ディスクを接続し、数秒待ってから「一覧を更新」をクリックしてください。
disco-sem-admin = Dunmarrowが管理者権限で実行されていないため、ディスクを読み取れません。いったん閉じて、もう一度開いてください。システムがパスワードを求めます。
disco-sem-pkexec = システムのパスワード入力ツール（pkexec）がインストールされていないため、管理者権限を求められず、Dunmarrowはディスクを読み取れません。pkexecパッケージ（古いシステムではpolicykit-1）をインストールしてから、Dunmarrowをもう一度開いてください。
disco-usados = { $tamanho }使用中
disco-sem-letra = 未マウント
disco-sistema = システムディスク
disco-sistema-aviso = このコンピューターのシステムはこのディスクで動いていて、書き込みを続けているため、削除されたファイルが上書きされるおそれがあります。ファイルが大切な場合は、コンピューターをシャットダウンし、このディスクを別のコンピューターから復元してください。
disco-nao-achou = ディスクが見当たりませんか？
disco-atualizar = 一覧を更新
disco-ja-tenho-imagem = ディスクイメージがすでにあります
disco-imagem-titulo = ディスクイメージを開く
disco-imagem-filtro = ディスクイメージ
disco-selecione = 続けるにはディスクを選んでください
disco-so-leitura = 読み取り専用：このディスクには何も書き込みません
disco-verificar = ディスクを確認
promessa-leitura = 読み取り専用
promessa-leitura-d = 復元するディスクには一切書き込みません。
promessa-ver = 保存する前に確認
promessa-ver-d = 見つかったファイルを見て、保存するものを選べます。
promessa-pausar = いつでも一時停止
promessa-pausar-d = 途中で止めても、あとから続きを再開できます。

## 2. ディスクの健康状態

saude-testando = { $disco }を確認しています
saude-testando-lead = ディスク全体に散らばった小さな部分を読み取り、反応を確かめます。短時間で終わり、何も書き込みません。
saude-pontos = { $total }箇所中{ $feitos }箇所を読み取り済み
saude-so-leitura = 読み取り専用：テストでは何も書き込みません
saude-erro-titulo = ディスクを確認できませんでした
saude-resultado = 確認の結果
saude-semaforo-green = 緑：ディスクは問題なく読み取れています
saude-semaforo-amber = 黄：ディスクの読み取りが遅くなっています
saude-semaforo-red = 赤：物理的な故障
saude-chip-healthy = 正常
saude-chip-slow = 低速
saude-chip-failing = 物理的な故障
saude-titulo-healthy = このディスクは問題なく読み取れています
saude-titulo-slow = このディスクは一部の場所で読み取りが遅くなっています
saude-titulo-failing = このディスクには物理的な故障の兆候があります
saude-sumiu-titulo = テスト中にディスクが応答しなくなりました
saude-disco = { $disco }、{ $tamanho }。
saude-texto-healthy = すべての箇所を、エラーなく通常の速度で読み取れました。ファイルが削除されたか、ディスクがフォーマットされた可能性が高く、その場合は復元できる見込みが十分にあります。
saude-texto-slow = すべての箇所を読み取れましたが、一部にとても時間がかかりました。劣化の始まりかもしれません。慎重モードで、特に注意してコピーします。
saude-texto-failing = 一部の箇所を読み取れませんでした。まだ多くを復元できますが、読み取るたびにディスクの消耗が進みます。
saude-sumiu = ケーブルの不良、USBポートの電力不足、またはディスクの故障でよく起こります。ディスクをコンピューターに直接つないで、もう一度お試しください。
saude-met-erros = エラーのあった箇所
saude-met-erros-h = テストした{ $n }箇所中
saude-met-lentas = 遅い読み取り
saude-met-lentas-h = 1箇所あたり1.5秒超
saude-met-leitura = 読み取り速度
saude-met-leitura-h = 成功した読み取りの平均
saude-met-tempo = コピーの所要時間
saude-met-tempo-h = ディスク全体をコピーする場合の目安
saude-detalhes = 技術的な詳細
saude-d-caminho = デバイス
saude-d-serie = シリアル番号
saude-d-amostras = 読み取ったサンプル
saude-d-mais-lenta = 最も遅い読み取り
saude-nota-copia = ファイルを探す前に、ディスク全体の安全なコピーを作ります。その後はコピーだけを使うので、元のディスクに負担をかけません。
saude-o-que-fazer = 次にすること
saude-continuar = コピーへ進む
saude-texto-smart-bad = テストした箇所は読み取れましたが、ディスク自身が損傷を記録しています。まだ多くを復元できますが、読み取るたびにディスクの消耗が進みます。
saude-met-tempo-incerto = 読み取れなかった箇所があるため見積もれません

## 2a. ディスク自身の健康記録（S.M.A.R.T.）

smart-titulo = ディスクの健康記録（S.M.A.R.T.）
smart-chip-good = 警告なし
smart-chip-attention = 注意
smart-chip-bad = 損傷の記録あり
smart-ok = ディスクに問題の記録はありません。
smart-horas = 通電時間
smart-temp = 温度
smart-f-past-threshold = 「{ $nome }」がメーカーの定める故障の限度を超えています。
smart-f-reallocated = 不良セクター{ $n }個が、すでに予備のセクターに置き換えられています。
smart-f-pending = { $n }個のセクターが読み取れず、置き換えを待っています。
smart-f-uncorrectable = ディスクは、訂正できなかった読み取りエラーを{ $n }件記録しています。
smart-f-cable = 転送エラーが{ $n }件あります。原因はたいていディスクではなく、ケーブル、USBポート、またはケースです。
smart-f-media-errors = ディスクはデータエラーを{ $n }件記録しています。
smart-f-nvme-critical = ディスクが健康状態の重大な警告を出しています。
smart-f-spare-low = SSDの予備ブロックが最低限度（{ $n }%）を下回っています。
smart-f-worn = SSDはメーカーが想定する寿命の{ $n }%をすでに使っています。
smart-f-hot = ディスクが高温になっています（{ $n }°C）。できれば風通しのよい場所に移してください。
smart-indisponivel-not-supported = この種類のディスクには健康記録がありません。USBメモリやメモリーカードではよくあることです。
smart-indisponivel-bridge = このディスクのUSBケースは健康記録を伝えません。上の読み取りテストの結果はそのまま有効です。
smart-indisponivel-disabled = このディスクでは健康記録がオフになっています。この設定は変更しません。
smart-indisponivel-invalid = ディスクから返された健康記録のつじつまが合わないため、使用しません。
smart-indisponivel-access-denied = 健康記録を読み取るには、Dunmarrowに管理者権限が必要です。Dunmarrowを開くときに、システムがパスワードを求めます。
smart-indisponivel-io = このディスクの健康記録を読み取れませんでした。
smart-col-item = 項目
smart-col-valor = 現在値
smart-col-pior = 最悪値
smart-col-limite = しきい値
smart-col-bruto = 生の値

## 2b. 物理的な故障の警告と専門業者

alerta-titulo = このディスクには物理的な故障があります
alerta-texto = テストでは、{ $total }箇所中{ $erros }箇所を読み取れませんでした。
alerta-texto-smart = ディスク自身の記録：{ $motivo }
alerta-risco = 読み取るたびに故障が悪化するおそれがあります。ファイルが大切な場合、最も安全なのは、ここで止めてディスクをデータ復旧の専門業者に預けることです。
alerta-opcao-1 = おすすめ
alerta-opcao-2 = ほかの方法
alerta-lab-titulo = 専門業者に預ける
alerta-lab-texto = 専門業者には、故障したディスクを読み取るための専用機材があり、必要ならクリーンルームでディスクを開けます。すべてを取り戻せる可能性が最も高い方法です。
alerta-preco-tipico = 一般的な料金
alerta-preco = 3万〜30万円
alerta-preco-nota = 故障の内容やディスクによって変わります。まず見積もりを依頼してください。何も復旧できなければ料金がかからない業者も多くあります。
alerta-lab-botao = 預ける準備をする
alerta-sozinho-titulo = 自分で試す
alerta-sozinho-texto = 慎重モードでディスクをコピーします。読みやすい部分を先に、難しい部分はあとに回し、無理に読み続けません。多くの場合はうまくいきますが、故障が悪化するおそれもあります。
alerta-consentimento = 続けるとディスクの状態が悪化し、あとで専門業者の作業が難しくなる場合があることを理解しました。
alerta-continuar-fragil = 慎重モードで続ける
alerta-registro = この選択は、日時とともにレポートに記録されます。
alerta-nada-gravado = これまでディスクには何も書き込んでいません
lab-titulo = ディスクを専門業者に預けるには
lab-lead = 次の手順で、まだ復元できるデータを守ります。診断レポートは、業者が状況を把握するのに役立ちます。
lab-passo-1 = ディスクを取り外す
lab-passo-1-d = 安全に取り外し、二度と接続しないでください。電源が入るたびに故障が悪化するおそれがあります。
lab-passo-2 = 大切に保管する
lab-passo-2-d = 静電気防止袋に入れるか紙で包み、熱、磁石、衝撃を避けて保管してください。
lab-passo-3 = 診断レポートを保存する
lab-passo-3-d = 下のボタンで保存し、USBメモリに入れるか印刷して、ディスクと一緒にお持ちください。
lab-passo-4 = 見積もりを取る
lab-passo-4-d = 2〜3社を比べてください。クリーンルーム以外の場所では、誰にもディスクを開けさせないでください。
lab-perguntas = 業者に確認したいこと
lab-pergunta-1 = クリーンルームはありますか？
lab-pergunta-2 = 見積もりは無料ですか？
lab-pergunta-3 = 何も復旧できなかった場合も料金はかかりますか？
lab-pergunta-4 = ファイルはいつ、どのように受け取れますか？
lab-salvar = 診断レポートを保存
lab-salvar-titulo = 診断レポートの保存先
lab-arquivo = Dunmarrow診断
lab-salvo = レポートを保存しました：

## 3. 安全なコピー

destino-titulo = ディスクのコピーをどこに置きますか？
destino-lead = ディスク全体（{ $tamanho }）を、別のディスク上のイメージファイルにコピーします。その後はこのコピーからファイルを探すので、元のディスクに負担をかけません。
destino-livres = 空き{ $tamanho }
destino-sem-espaco = 容量不足
destino-no-disco = 復元中のディスク上にあります
destino-sem-acesso = システムがここへの書き込みを許可していません
destino-removivel = リムーバブル
destino-outra-pasta = 別のフォルダーを選ぶ…
destino-escolher = ディスクのコピーを置く場所を選んでください
destino-de = コピー元
destino-para = コピー先
destino-continuar = ここには、このディスクの途中までのコピーがあります（{ $pct }コピー済み）。止まったところから続けます。
destino-ja-completa = ここには、このディスクの完全なコピーがあります。すべてをコピーし直さずに、これを使います。
destino-continua-aqui = ここにあるコピーの続きから、残り{ $tamanho }
destino-fragil = 慎重モード：読みやすい部分を先にコピーし、難しい部分は無理をせず最後に回します。
destino-botao = コピーを開始
destino-botao-continuar = コピーを再開
copia-modo-fragil = 慎重モード
copia-fase-1 = ディスクをコピーしています
copia-fase-2 = 問題のある領域に戻っています
copia-fase-3 = 1セクターずつ読み取っています
copia-lead-1 = まず、楽に読み取れる部分をすべてコピーします。問題のある領域はあとに回します。
copia-lead-2 = 次に、問題のある領域の境目に戻り、まだ読み取れる部分を救い出します。
copia-lead-3 = 最後に、故障箇所の間に残った部分を1セクターずつ読み取り、まだ反応する部分を一つ残らず救い出します。
copia-etapa-1 = 高速コピー
copia-etapa-2 = 故障箇所の境目
copia-etapa-3 = 1セクターずつ
copia-etapa-3-fragil = 慎重モードでは行いません
copia-pausada = コピーを一時停止しました
copia-sumiu-titulo = ディスクが応答しなくなりました
copia-cheio-titulo = 保存先がいっぱいです
copia-copiado = コピー済み
copia-de = （全{ $tamanho }）
copia-restante = 残り時間
copia-ultima = 直近の読み取り
copia-agora = たった今
copia-problema = 問題あり
copia-areas = { $n }箇所
copia-enquanto = コピー中の注意
copia-dica-1 = コンピューターの電源を入れたままにし、スリープさせないでください。
copia-dica-2 = ケーブルやディスクに触れないでください。ディスクの接続が切れても、止まったところからコピーを続けられます。
copia-dica-3 = 数時間かかることがあります。進み具合は随時保存されるので、画面を見ている必要はありません。
copia-erros-leitura = 読み取りエラー
copia-sumiu = ディスクが応答しなくなりました。ここまでにコピーした分は保存されています。ケーブルを確認し、ディスクをコンピューターに直接つないで「続ける」をクリックしてください。
copia-cheio = 保存先のディスクの空き容量がなくなりました。ここまでにコピーした分は保存されています。空き容量を増やして「続ける」をクリックしてください。
copia-cheio-ainda = 保存先のディスクはまだ空き容量が足りないため、コピーを続けられませんでした。さらに空き容量を増やして「続ける」をクリックするか、戻って別の場所を選んでください。
copia-parar-lab = 中止して専門業者に預ける
copia-continua-depois = コピーは止まったところから続きます。
mapa-titulo = ディスクマップ
mapa-escala = 1マス ≈ { $tamanho }
mapa-passe-mouse = マップにマウスを合わせると詳細が表示されます
mapa-bloco = ブロック{ $n } · { $de }〜{ $ate } · { $estado }
mapa-ok = コピー済み
mapa-skip = 問題あり（あとで再試行）
mapa-bad = 読み取れません
mapa-unread = 未読み取り
mapa-lendo = 読み取り中

## 4. 分析

analise-titulo = ファイルを探しています
analise-titulo-copia = コピーが完了しました。ファイルを探しています
analise-pronto = { $n }個のファイルが見つかりました
analise-vazio-titulo = ファイルは見つかりませんでした
analise-erro-titulo = 分析を完了できませんでした
analise-lead-copia = ディスクの{ $pct }をコピーしました。元のディスクには触れずに、コピーの中からファイルを探しています。
analise-lead-imagem = ディスクイメージを読み取り、フォルダーと名前を復元しています。イメージには何も書き込みません。
analise-etapa-1 = ディスクの構造を読み取る
analise-etapa-2 = フォルダーと名前を復元する
analise-etapa-3 = 各ファイルをコピーマップと照合する
analise-particoes = { $n }個のパーティション（{ $fs }）
analise-pastas = { $n }個のフォルダー
analise-conferidos = { $n }個のファイルを照合済み
analise-sem-mapa = コピーマップなし
analise-danificados = { $n }個のファイルに、ディスクの読み取れなかった領域にある部分があります。一覧に印が付いています。
analise-incompletos = { $n }個のファイルまたはフォルダーは、一部しか読み取れませんでした。一覧や保存したファイルで、中身の一部が欠けている場合があります。読み取れたものはすべて表示しています。
analise-pastas-incompletas = 一部のフォルダーを完全には読み取れなかったため、その中のファイルが一覧にない可能性があります。ディープスキャンなら、写真・動画・文書を内容から見つけられる場合があります。
analise-apagados = 削除されたファイルも{ $n }個見つかりました。「{ $pasta }」フォルダーにあり、最初は選択されていません。削除されたファイルは、すでに上書きされていることが多いためです。
analise-nao-suportadas = { $n }個のパーティションが、まだ読み取れない形式を使っています（{ $fs }）。
fs-desconhecido = 不明な形式
analise-formato-outro = このディスクは、読み取れない形式（{ $fs }）を使っています。LinuxやMacのディスクなどです。中のファイルはおそらく無事で、ディープスキャンなら写真や文書を中身から探せます。
analise-nao-abertas = { $n }個のパーティション（{ $fs }）を読み取れませんでした。構造が損傷している可能性があります。
analise-vazio = ディスクの構造が見つかりませんでした。フォーマットされたか、大きく損傷している可能性があります。ディープスキャンなら、構造に頼らずに、写真、動画、文書をファイルの中身から探せます。
analise-poucos-minutos = 通常は数分で終わります。
analise-original-livre = 元のディスクはもう必要ありません。ここからはすべてコピーを使います。
analise-ver = ファイルを見る
analise-vazio-volume = ディスクの構造は見つかりましたが、削除されたものも含めて、ファイルが一つもありません。フォーマットされた可能性があります。ディープスキャンで写真、動画、文書を中身から探せば、見つかるかもしれません。
analise-titulo-profunda = ディープスキャンを実行しています
analise-lead-profunda = コピー全体を調べ、写真、動画、文書を中身から探しています。この方法で見つかったファイルには、元の名前が残りません。
analise-etapa-4 = ファイルを中身から探す
analise-profunda-progresso = { $pct } · { $n }個発見
analise-profunda-oferta = さらに探しますか？　ディープスキャンは、ディスクの構造がなくても、写真、動画、文書をファイルの中身から見つけます。かなり時間がかかることがあります。
analise-profunda-botao = ディープスキャンを実行
analise-profunda-parar = ディープスキャンを中止
analise-profunda-demora = ディープスキャンには数時間かかることがあります。いつでも中止でき、それまでに見つかったものは残ります。
analise-profunda-achou = ディープスキャンで、中身から{ $n }個のファイルが見つかりました。元の名前は失われているため、「{ $pasta }」フォルダーに番号付きの名前で入っています。
analise-profunda-achou-formato = ディープスキャンで、中身から{ $n }個のファイルが見つかりました。元の名前は読み取れない形式の中に残っているため、「{ $pasta }」フォルダーに番号付きの名前で入っています。
analise-profunda-nada = ディープスキャンでは、ほかのファイルは見つかりませんでした。
analise-profunda-parada = ディープスキャンは、ディスクの{ $pct }の地点で中止されました。そこまでに見つかったものを表示しています。
analise-profunda-vazio = ディープスキャンでもファイルは見つかりませんでした。ディスクが上書きされたか、暗号化されている（BitLockerやLUKSなど）可能性があります。コピーは保管しておき、ファイルが大切な場合は、データ復旧の専門業者にご相談ください。
tipo-todos = すべて
tipo-photo = 写真
tipo-video = 動画
tipo-document = 文書
tipo-other = その他
analise-particoes-nenhuma = 読み取れる構造なし

## 5. ファイル

arquivos-titulo = { $n }個のファイルが見つかりました
arquivos-chip = 表示のみ：ディスクは変更されません
arquivos-pastas = フォルダー
arquivos-buscar = 名前で検索
arquivos-busca-nada = このフォルダーには、名前に「{ $busca }」を含むものはありません。
arquivos-buscar-tudo = ディスク全体を検索
arquivos-grade = グリッド表示
arquivos-lista = リスト表示
arquivos-na-pasta = このフォルダーに{ $n }個のファイル
arquivos-resultados = 検索結果：{ $n }件
arquivos-marcar-tudo = すべて選択
arquivos-desmarcar-tudo = すべて選択解除
arquivos-marcar-pasta = フォルダー「{ $nome }」を選択
arquivos-mais = さらに表示（残り{ $n }個）
# 画面では件数が太字でこの文の前に表示されます。日本語は数で形が変わらないため、$n は使いません。
arquivos-selecionados = 個のファイルを選択中
arquivos-resumo = 完全：{ $integros } · 問題あり：{ $problemas }
arquivos-resumo-sem-mapa = コピーマップがないため、各ファイルが完全かどうかはわかりません。
arquivos-salvar = 選択したファイルを保存
col-nome = 名前
col-pasta = フォルダー
col-tamanho = サイズ
col-situacao = 状態
col-data = 更新日
estado-intact = 完全
estado-damaged = 破損
estado-partial = 一部のみ
estado-unchecked = 未照合
estado-intact-dica = このファイルのデータは、すべてディスクからコピーされています。
estado-damaged-dica = このファイルの一部は、ディスクの読み取れなかった領域にありました。その部分を空白にして保存します。
estado-partial-dica = ディスクには、このファイルの始まりの位置しか記録されていません。できるところまで保存します。
estado-unchecked-dica = イメージにコピーマップがないため、このファイルが完全かどうかはわかりません。

## 6. 保存

salvar-titulo = ファイルをどこに保存しますか？
salvar-lead = { $n }個のファイル（{ $tamanho }）を保存します。復元中のディスクではなく、必ず別のディスク上の場所を選んでください。
salvar-escolher = ファイルの保存先を選んでください
salvar-destino = 保存先
salvar-outro-disco = 別のディスク上
salvar-botao = ファイルを保存
salvando-titulo = ファイルを保存しています
salvando-pausado = 保存を一時停止しました
salvando-cheio-titulo = 保存先がいっぱいです
salvando-lead = 選んだファイルを保存先にコピーしています。元のディスクには何も書き込みません。
salvando-arquivos = ファイル
salvando-dados = データ
salvando-de = { $total }個中{ $feitos }個
salvando-cheio = 保存先の空き容量がなくなりました。保存済みのファイルはそのまま残っています。空き容量を増やして「続ける」をクリックするか、前の画面に戻って別の場所を選んでください。
salvando-nota = いつでも一時停止できます。再開しても、保存済みのファイルはコピーし直しません。

## 7. レポート

rel-pronto = 完了しました。ファイルを保存しました
rel-onde = { $n }個のファイルを{ $pasta }に保存しました
rel-salvos = 保存したファイル
rel-ja-salvos = 保存済み：{ $n }
rel-com-falhas = 問題あり
rel-com-falhas-h = 破損、一部のみ、または書き込めなかったもの
rel-disco-lido = ディスクの読み取り
rel-ilegiveis = 読み取れなかった部分：{ $tamanho }
rel-de-imagem = イメージから
rel-duracao = 所要時間
rel-titulo = 復元レポート
rel-saude-titulo = ディスク診断レポート
rel-arquivo = Dunmarrowレポート
rel-data = 日付
rel-disco = ディスク
rel-saude = 健康状態
rel-smart = S.M.A.R.T.記録
rel-modo = アクセス方法
rel-consentimento = リスクへの同意
rel-copia = 安全なコピー
rel-imagem = イメージ
rel-arquivos-salvos = 保存したファイル
rel-profunda = ディープスキャン
rel-profunda-valor = 中身から{ $n }個のファイルを発見（ディスクの{ $pct }）
rel-destino = 保存先
rel-verificacao = 照合
rel-verificacao-mapa = 各ファイルをコピーマップと照合済み
rel-verificacao-sem-mapa = コピーマップのないイメージ
rel-relatorio = レポート
rel-falharam = { $n }個のファイルを書き込めませんでした。
rel-nao-use = ディスク「{ $disco }」はもう使わないでください。使うたびに悪化するおそれのある物理的な故障があります。処分せずに保管してください。足りないファイルを専門業者が復元できる場合があります。
rel-imagem-guardada = ディスクイメージは{ $caminho }に残っています。保存したファイルを確認するまで保管してください。イメージがあれば、ディスクに触れずにやり直せます。
rel-outro-disco = 別のディスクを復元
rel-abrir-pasta = フォルダーを開く
rel-salvos-com-falhas = { $n }個のファイルは、問題のある状態で保存しました。一部を読み取れなかったため、空白の部分があったり、途中で切れていたりする場合があります。
rel-pastas-incompletas = 完全には読み取れなかったフォルダー（中のファイルが欠けている可能性があります）
rel-e-mais = …ほか{ $n }個のファイル
rel-com-falhas-onde = 一覧は「{ $nome }」に記載
rel-e-mais-relatorio = …ほか{ $n }個のファイルはレポートに記載

## バージョン

lic-versao = バージョン{ $versao }
