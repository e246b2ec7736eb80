<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CArchiveDlg</name>
    <message>
        <source>Kolvane Archive</source>
        <translation>Kolvane アーカイブ</translation>
    </message>
    <message>
        <source>Indexing %1
indexed %2/%3 recordings</source>
        <translation>%1 を登録中
%2/%3 件の録音を登録しました</translation>
    </message>
    <message>
        <source>An index run is still going: wait for it, or cancel it, before choosing another archive.</source>
        <translation>登録の実行中です。別のアーカイブを選ぶ前に、終わるまで待つか取り消してください。</translation>
    </message>
    <message>
        <source>From</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>To</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Choose an archive with Archive..., or name a new one.</source>
        <translation>「アーカイブ...」でアーカイブを選ぶか、新しい名前を付けてください。</translation>
    </message>
    <message>
        <source>New archive: Add folder... indexes the recordings of a folder into it.</source>
        <translation>新しいアーカイブ:「フォルダーを追加...」でフォルダーの録音を登録します。</translation>
    </message>
    <message>
        <source>counting... (%1 shown)</source>
        <translation>件数を数えています... (%1 件表示)</translation>
    </message>
    <message>
        <source>counting... (%1 or more shown)</source>
        <translation>件数を数えています... (%1 件以上表示)</translation>
    </message>
    <message>
        <source>%1: the recording was not found by the last index run; its clips cannot be played</source>
        <translation>%1:前回の登録で録音が見つかりませんでした。クリップは再生できません</translation>
    </message>
    <message>
        <source>%1: %2; its clips cannot be played</source>
        <translation>%1:%2。クリップは再生できません</translation>
    </message>
    <message>
        <source>%1: the recording was not found by the last index run</source>
        <translation>%1:前回の登録で録音が見つかりませんでした</translation>
    </message>
    <message>
        <source>Add folder to the archive</source>
        <translation>アーカイブに追加するフォルダー</translation>
    </message>
    <message>
        <source>Indexing %1</source>
        <translation>%1 を登録中</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>%1 row(s) of recordings that were not found by the last index run are left out:</source>
        <translation>前回の登録で見つからなかった録音の %1 行を除きました:</translation>
    </message>
    <message>
        <source>%1 row(s) of recordings that can no longer be cut are left out:</source>
        <translation>切り出せなくなった録音の %1 行を除きました:</translation>
    </message>
    <message>
        <source>Open recording</source>
        <translation>録音を開く</translation>
    </message>
    <message>
        <source>Copy rows</source>
        <translation>行をコピー</translation>
    </message>
    <message>
        <source>Export clips...</source>
        <translation>クリップを書き出す...</translation>
    </message>
    <message>
        <source>Archive:</source>
        <translation>アーカイブ:</translation>
    </message>
    <message>
        <source>no archive chosen</source>
        <translation>アーカイブが選ばれていません</translation>
    </message>
    <message>
        <source>Archive...</source>
        <translation>アーカイブ...</translation>
    </message>
    <message>
        <source>Open an archive, or name a new one for Add folder...</source>
        <translation>アーカイブを開くか、「フォルダーを追加...」のために新しい名前を付けます</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>フォルダーを追加...</translation>
    </message>
    <message>
        <source>Index every recording of a folder into the archive</source>
        <translation>フォルダーのすべての録音をアーカイブに登録します</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>日時</translation>
    </message>
    <message>
        <source>YYYY/MM/DD hh:mm:ss or the start of one (2024/06): a start stands for every time that begins with it</source>
        <translation>YYYY/MM/DD hh:mm:ss またはその先頭部分 (2024/06):先頭部分はそれで始まるすべての日時を表します</translation>
    </message>
    <message>
        <source>Load the selected row&apos;s recording into the main window</source>
        <translation>選んだ行の録音をメインウィンドウに読み込みます</translation>
    </message>
    <message>
        <source>The clips of the selected rows, or of every row when none is selected</source>
        <translation>選んだ行のクリップ。行を選んでいないときはすべての行のクリップ</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>フォルダーを追加</translation>
    </message>
    <message>
        <source>Summary...</source>
        <translation>集計...</translation>
    </message>
    <message>
        <source>What was active among every row of the search, one line per channel</source>
        <translation>検索のすべての行で受信があったものを、チャンネルごとに1行で集計します</translation>
    </message>
    <message>
        <source>Summary - archive</source>
        <translation>集計 - アーカイブ</translation>
    </message>
    <message>
        <source>%1 rows are selected: Copy rows copies at most %2. Select fewer rows, or write the search to a CSV file with kolvane-cli --format csv.</source>
        <translation>%1 行が選択されています。「行をコピー」でコピーできるのは %2 行までです。選択する行を減らすか、kolvane-cli --format csv で検索結果を CSV ファイルに書き出してください。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>The channel&apos;s name in your channel list contains this text</source>
        <translation>チャンネルリストでの名前にこの文字列を含むチャンネルだけ</translation>
    </message>
    <message>
        <source>Only the channels of this group of your channel list</source>
        <translation>チャンネルリストのこのグループのチャンネルだけ</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
</context>
<context>
    <name>CArchiveIndexJob</name>
    <message>
        <source>%1: %2 recording(s): %3 added, %4 changed, %5 unchanged, %6 moved, %7 newly missing, %8 failed to load</source>
        <translation>%1:録音 %2 件:追加 %3、変更 %4、変更なし %5、移動 %6、新たに見つからない %7、読み込み失敗 %8</translation>
    </message>
    <message>
        <source>Cancelled: the recordings indexed so far stay in the archive; Add folder... again does the rest.</source>
        <translation>取り消しました:ここまでに登録した録音はアーカイブに残ります。もう一度「フォルダーを追加...」で残りを登録します。</translation>
    </message>
</context>
<context>
    <name>CArchiveModel</name>
    <message>
        <source>The recording was not found by the last index run: its clips cannot be played.</source>
        <translation>前回の登録で録音が見つかりませんでした。クリップは再生できません。</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録音</translation>
    </message>
    <message>
        <source> (missing)</source>
        <translation> (不明)</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>グループ: %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
</context>
<context>
    <name>CChannelBook</name>
    <message>
        <source>No channel list is chosen.</source>
        <translation>チャンネルリストが選ばれていません。</translation>
    </message>
</context>
<context>
    <name>CChannelDlg</name>
    <message>
        <source>Name this channel</source>
        <translation>チャンネルに名前を付ける</translation>
    </message>
    <message>
        <source>Frequency (MHz)</source>
        <translation>周波数 (MHz)</translation>
    </message>
    <message>
        <source>Any mode</source>
        <translation>すべてのモード</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>モード</translation>
    </message>
    <message>
        <source>any (a tone, NAC, colour code or RAN)</source>
        <translation>指定なし (トーン、NAC、カラーコード、RAN)</translation>
    </message>
    <message>
        <source>Information contains</source>
        <translation>情報に含む文字</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Enter a name for the channel.</source>
        <translation>チャンネルの名前を入力してください。</translation>
    </message>
</context>
<context>
    <name>CClipExportJob</name>
    <message>
        <source>Export clips to</source>
        <translation>クリップの書き出し先</translation>
    </message>
    <message>
        <source>%1: %2 file(s) exist already:</source>
        <translation>%1:%2 個のファイルが既にあります:</translation>
    </message>
    <message>
        <source>Do you want to overwrite them?</source>
        <translation>上書きしますか?</translation>
    </message>
    <message>
        <source>%1 clip(s) written to %2</source>
        <translation>%1 個のクリップを %2 に書き出しました</translation>
    </message>
    <message>
        <source>Cancelled: %1 clip(s) not written.</source>
        <translation>取り消しました:%1 個のクリップは書き出していません。</translation>
    </message>
    <message>
        <source>Left alone, as they exist already:</source>
        <translation>既にあるため、そのままにしました:</translation>
    </message>
    <message>
        <source>Not written:</source>
        <translation>書き出せませんでした:</translation>
    </message>
    <message>
        <source>Note:</source>
        <translation>注意:</translation>
    </message>
</context>
<context>
    <name>CKolvaneDlg</name>
    <message>
        <source>%1: the list is incomplete (read error). Write it anyway?</source>
        <translation>%1:読み取りエラーのため一覧が不完全です。それでも書き出しますか?</translation>
    </message>
    <message>
        <source>Copy rows</source>
        <translation>行をコピー</translation>
    </message>
    <message>
        <source>Export clips of selected rows...</source>
        <translation>選んだ行のクリップを書き出す...</translation>
    </message>
    <message>
        <source>Summary...</source>
        <translation>集計...</translation>
    </message>
    <message>
        <source>Open Archive...</source>
        <translation>アーカイブを開く...</translation>
    </message>
    <message>
        <source>The channel list %1 could not be read; names are not shown:</source>
        <translation>チャンネルリスト %1 を読めませんでした。名前は表示しません:</translation>
    </message>
    <message>
        <source>Some lines of the channel list %1 were not used; the others name channels:</source>
        <translation>チャンネルリスト %1 の一部の行は使えませんでした。残りの行で名前を付けます:</translation>
    </message>
    <message>
        <source>The channel list %1 is damaged: mend it or choose another before naming channels.</source>
        <translation>チャンネルリスト %1 は壊れています。チャンネルに名前を付ける前に、直すか別のリストを選んでください。</translation>
    </message>
    <message>
        <source>This transmission has no frequency to name.</source>
        <translation>この交信には名前を付けられる周波数がありません。</translation>
    </message>
    <message>
        <source>Name this channel...</source>
        <translation>チャンネルに名前を付ける...</translation>
    </message>
    <message>
        <source>Channel list...</source>
        <translation>チャンネルリスト...</translation>
    </message>
    <message>
        <source>Reload channel list</source>
        <translation>チャンネルリストを読み直す</translation>
    </message>
</context>
<context>
    <name>CLogModel</name>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
</context>
<context>
    <name>CQtFileChooser</name>
    <message>
        <source>Kolvane archive(*.kolvane *.db *.sqlite);;All files(*)</source>
        <translation>Kolvane アーカイブ(*.kolvane *.db *.sqlite);;すべてのファイル(*)</translation>
    </message>
    <message>
        <source>Open or name an archive</source>
        <translation>アーカイブを開くか名前を付ける</translation>
    </message>
    <message>
        <source>Channel list(*.csv *.CSV *.txt);;All files(*)</source>
        <translation>チャンネルリスト(*.csv *.CSV *.txt);;すべてのファイル(*)</translation>
    </message>
    <message>
        <source>Open or name a channel list</source>
        <translation>チャンネルリストを開くか名前を付ける</translation>
    </message>
</context>
<context>
    <name>CSoundPlayer</name>
    <message>
        <source>the sound output %1 did not start</source>
        <translation>サウンド出力 %1 が開始しませんでした</translation>
    </message>
    <message>
        <source>the sound output %1 could not be opened</source>
        <translation>サウンド出力 %1 を開けませんでした</translation>
    </message>
    <message>
        <source>the sound output %1 reported an input/output error</source>
        <translation>サウンド出力 %1 が入出力エラーを報告しました</translation>
    </message>
    <message>
        <source>the sound output %1 is not usable</source>
        <translation>サウンド出力 %1 は使えません</translation>
    </message>
    <message>
        <source>the clip %1 can not be read as 16-bit mono WAV</source>
        <translation>クリップ %1 を 16 ビットモノラル WAV として読めません</translation>
    </message>
    <message>
        <source>no sound output device</source>
        <translation>サウンド出力デバイスがありません</translation>
    </message>
</context>
<context>
    <name>CSummaryDlg</name>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>回数</translation>
    </message>
    <message>
        <source>Airtime(s)</source>
        <translation>送信時間(秒)</translation>
    </message>
    <message>
        <source>First</source>
        <translation>最初</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最後</translation>
    </message>
    <message>
        <source>Level min</source>
        <translation>レベル最小</translation>
    </message>
    <message>
        <source>Level max</source>
        <translation>レベル最大</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>集計</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>CSV に保存...</translation>
    </message>
    <message>
        <source>CSV file(*.csv)</source>
        <translation>CSV ファイル(*.csv)</translation>
    </message>
    <message>
        <source>Summarizing...</source>
        <translation>集計しています...</translation>
    </message>
    <message>
        <source>The summary could not be made: %1</source>
        <translation>集計を作れませんでした: %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>チャンネル数</translation>
    </message>
    <message>
        <source>By group</source>
        <translation>グループ別</translation>
    </message>
    <message>
        <source>(no group)</source>
        <translation>(グループなし)</translation>
    </message>
</context>
<context>
    <name>CTimelineWidget</name>
    <message>
        <source>Timeline</source>
        <translation>タイムライン</translation>
    </message>
    <message>
        <source>The transmissions of the recording over its time</source>
        <translation>録音の時間に沿った送信</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>hidden by the filters</source>
        <translation>フィルターで非表示</translation>
    </message>
    <message>
        <source>Wheel: zoom &amp;middot; drag: pan &amp;middot; double-click or Home: whole recording</source>
        <translation>ホイール:拡大縮小 &amp;middot; ドラッグ:移動 &amp;middot; ダブルクリックまたは Home:録音全体</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
</context>
<context>
    <name>DialogTemplate</name>
    <message>
        <source>Continuous</source>
        <translation>連続再生</translation>
    </message>
    <message>
        <source>Kolvane, version %1</source>
        <translation>Kolvane、バージョン %1</translation>
    </message>
    <message>
        <source>About Kolvane</source>
        <translation>Kolvane について</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>チャンネル</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
    <message>
        <source>Channel list...</source>
        <translation>チャンネルリスト...</translation>
    </message>
</context>
<context>
    <name>GroupChoice</name>
    <message>
        <source>All groups</source>
        <translation>すべてのグループ</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>グループなし</translation>
    </message>
</context>
<context>
    <name>PlayTexts</name>
    <message>
        <source>Select a row first</source>
        <translation>選択されていません</translation>
    </message>
    <message>
        <source>Playback failed: %1</source>
        <extracomment>The Japanese text is the receiver program&apos;s own, without the reason: 再生に失敗しました。</extracomment>
        <translation>再生に失敗しました。</translation>
    </message>
    <message>
        <source>the clip could not be cut from the recording</source>
        <translation>録音からクリップを切り出せませんでした</translation>
    </message>
    <message>
        <source>the sound output refused the clip</source>
        <translation>サウンド出力がクリップを受け付けませんでした</translation>
    </message>
</context>
<context>
    <name>StartArguments</name>
    <message>
        <source>Usage: kolvane [PATH.wav]
       kolvane --help
       kolvane --version

Kolvane lists, filters, exports and plays the transmission log that a VORKEN receiver hides in its WAV
recordings.

  PATH.wav    a recording to open at start, as Open File does. A path that does not exist is reported
              (&quot;can not open wav file&quot;) and nothing is created.
  -h, --help  print this help and end.
  --version   print the program&apos;s version and end.

In the window: Open File (Ctrl+O) opens a recording, and so does dropping a file onto the window; F1 shows the
About box; Ctrl+Q is QUIT. A file named console.txt in the working folder at start switches the decoding trace
on standard output on.
The window speaks English or Japanese as the system&apos;s language is; KOLVANE_LANG=en or KOLVANE_LANG=ja chooses.
</source>
        <translation>使い方: kolvane [PATH.wav]
       kolvane --help
       kolvane --version

Kolvane は、VORKEN 受信機が WAV 録音に埋め込む送信ログを一覧にし、絞り込み、書き出し、再生します。

  PATH.wav    起動時に開く録音 (Open File と同じ)。存在しないパスは報告され
              (&quot;can not open wav file&quot;)、何も作られません。
  -h, --help  このヘルプを表示して終了します。
  --version   プログラムのバージョンを表示して終了します。

ウィンドウでは: Open File (Ctrl+O) で録音を開きます。ファイルをウィンドウにドロップしても開けます。
F1 で About ボックス、Ctrl+Q で QUIT。起動時の作業フォルダーに console.txt があると、デコードの
トレースを標準出力に書きます。
ウィンドウはシステムの言語に従って英語か日本語で表示します。KOLVANE_LANG=en または KOLVANE_LANG=ja で選べます。
</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプション %1</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;About Kolvane...</source>
        <translation>Kolvaneについて(&amp;A)...</translation>
    </message>
</context>
</TS>
