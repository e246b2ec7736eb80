/*
 * Keeps every message a user reads in one compile-time table, one row per Msg with an English and
 * a Japanese text, and fills the numbered placeholders {1} to {9} in those texts with arguments
 * from the caller. Two static assertions tie the table to the enum: the row count must equal
 * Msg::Count, and each row must sit at the index of its own id. Because of that, RawText turns a
 * Msg straight into an index without searching. TextIn picks the language's column and substitutes
 * the arguments, and Text does the same in the process's current language. PlaceholdersOf reports
 * which placeholder digits a text uses, as a sorted string.
 */
#include "lang/Messages.h"

#include <algorithm>
#include <iterator>

namespace {

// English on the left, Japanese on the right. A translator adding a language adds a column here and a .ts file for
// the window (README, "Translating").
constexpr MessageText kMessages[] = {
    {Msg::FileSuccess, "Success", "成功しました"},
    {Msg::FileNotFound, "No such file or directory", "そのようなファイルやディレクトリはありません"},
    {Msg::FileDenied, "Permission denied", "アクセスが拒否されました"},
    {Msg::FileLocked, "In use by another program", "他のプログラムが使用中です"},
    {Msg::FileNotRegular, "Not a regular file", "通常のファイルではありません"},
    {Msg::FileExists, "File exists", "ファイルが既に存在します"},
    {Msg::FileNoSpace, "No space left on device", "デバイスに空き領域がありません"},
    {Msg::FileIo, "Input/output error", "入出力エラーです"},
    {Msg::FileInvalid, "Invalid argument", "無効な引数です"},
    {Msg::FileUnknown, "Unknown error", "不明なエラーです"},

    {Msg::CanNotOpen, "Can not open {1}: {2}", "{1}:ファイルが開けません", true},
    {Msg::InUse, "{1}: in use by another program", "{1}: 他のプログラムが使用中です"},
    {Msg::CanNotWrite, "{1}: can not write: {2}", "{1}: 書き込めません: {2}"},

    // Loading a recording.
    // The path first, as in every message about a recording, so that a script can tell whose message it is.
    {Msg::NoWavHeader, "no usable WAV header", "使える WAV ヘッダーがありません"},
    {Msg::ReadError, "{1}: read error", "{1}: 読み込みエラーが発生しました"},
    {Msg::ReadErrorMarked, "{1} (read error)", "{1} (読み込みエラー)"},

    // Clips and clip lists.
    {Msg::CanNotCut, "{1}: can not cut the clip", "{1}: クリップを切り出せません"},
    {Msg::ClipIsTheRecording, "it is the recording the clip is cut from", "切り出し元の録音ファイルです"},
    {Msg::CanNotMakeFolder, "{1}: can not make the folder", "{1}: フォルダーを作成できません"},
    {Msg::IsRecordingNotWritten, "{1}: is a recording; not overwritten", "{1}: 録音ファイルのため上書きしません"},
    {Msg::IsArchiveNotWritten, "{1}: is the archive; not overwritten", "{1}: アーカイブのため上書きしません"},
    {Msg::ClipListLineDamaged, "{1}: line {2} is damaged; dropped from the list",
     "{1}: {2} 行目が壊れているため、一覧から除きました"},
    {Msg::CanNotReadLeftAlone, "{1}: can not read; left alone", "{1}: 読み込めないため、そのままにしました"},
    {Msg::AndMore, "... and {1} more", "... ほか {1} 件"},

    // Opening and checking an archive.
    {Msg::ArchiveOtherVersion, "{1}: an archive of schema version {2}; this program reads version {3}; left alone",
     "{1}: スキーマ バージョン {2} のアーカイブです。このプログラムが読めるのはバージョン {3} "
     "です。そのままにしました"},
    {Msg::ArchiveCanNotReadBecause, "{1}: can not read the archive: {2}", "{1}: アーカイブを読み込めません: {2}"},
    {Msg::ArchiveCanNotRead, "{1}: can not read the archive", "{1}: アーカイブを読み込めません"},
    {Msg::ArchiveNoSuch, "{1}: no such archive (kolvane-cli --index makes one)",
     "{1}: アーカイブが見つかりません (kolvane-cli --index で作成できます)"},
    {Msg::ArchiveNotPlainFile, "{1}: not an archive (not a plain file)",
     "{1}: アーカイブではありません (通常のファイルではありません)"},
    {Msg::ArchiveNotYet,
     "{1}: not an archive yet (being made, or its making was cut short: kolvane-cli --index completes it)",
     "{1}: まだアーカイブではありません (作成中か、作成が中断されています。kolvane-cli --index で完成します)"},
    {Msg::ArchiveEmptyFile, "{1}: an empty file, not an archive", "{1}: 空のファイルです。アーカイブではありません"},
    {Msg::ArchiveNotSqlite, "{1}: not an archive (not an SQLite database); left alone",
     "{1}: アーカイブではありません (SQLite データベースではありません)。そのままにしました"},
    {Msg::ArchiveShorterThanHeader, "{1}: the archive is damaged (shorter than its header says); left alone",
     "{1}: アーカイブが壊れています (ヘッダーが示すより短くなっています)。そのままにしました"},
    {Msg::ArchiveForeign, "{1}: not an archive (another program's SQLite database); left alone",
     "{1}: アーカイブではありません (他のプログラムの SQLite データベースです)。そのままにしました"},
    {Msg::ArchiveCanNotOpen, "{1}: can not open the archive: {2}", "{1}: アーカイブを開けません: {2}"},
    {Msg::ArchiveDamaged, "{1}: the archive is damaged; left alone",
     "{1}: アーカイブが壊れています。そのままにしました"},
    {Msg::OutOfMemory, "out of memory", "メモリが足りません"},
    {Msg::ArchiveTooManyItems, "{1}: too many items for one recording", "{1}: 1 つの録音としては項目が多すぎます"},
    {Msg::ArchiveNumberOutOfRange, "recording number out of range", "録音の番号が範囲外です"},
    {Msg::ClipSourceMissing, "missing", "見つかりません"},
    {Msg::ClipSourceChanged, "changed since it was indexed (run --index again)",
     "登録後に変更されています (--index をもう一度実行してください)"},
    {Msg::ArchiveTimeWanted,
     "{1} wants a time as YYYY/MM/DD hh:mm:ss or the start of one, ended after a whole field (2024, 2024/06, "
     "2024/06/01 12), not \"{2}\"",
     "{1} には YYYY/MM/DD hh:mm:ss の日時か、その先頭をフィールドの切れ目まで指定してください (2024, 2024/06, "
     "2024/06/01 12)。\"{2}\" は使えません"},

    // Indexing recordings into an archive.
    {Msg::FolderCanNotRead, "{1}: can not read the folder: {2}", "{1}: フォルダーを読み込めません: {2}"},
    {Msg::NoSuchFileOrFolder, "{1}: no such file or folder", "{1}: ファイルまたはフォルダーが見つかりません"},
    {Msg::NotRecordingOrFolder, "{1}: not a recording or a folder", "{1}: 録音ファイルでもフォルダーでもありません"},
    {Msg::NotIndexedThisTime, "{1}: not indexed this time ({2}); the next run tries it again",
     "{1}: 今回は登録しませんでした ({2})。次回の実行で再び試します"},
    {Msg::NothingOfArchiveThere, "{1}: no recording of the archive lies there",
     "{1}: アーカイブの録音はここにはありません"},

    // kolvane-cli.
    {Msg::CliIndexProgress, "indexed {1}/{2} recordings", "録音を登録中 {1}/{2}"},
    {Msg::CliExistsLeftAlone, "{1}: exists; left alone (--force replaces it)",
     "{1}: 既にあるため、そのままにしました (--force で置き換えます)"},
    {Msg::CliForgot, "{1}: forgot {2} recording(s)", "{1}: 録音 {2} 件をアーカイブから外しました"},
    {Msg::CliIndexSummary,
     "{1}: {2} recording(s): {3} added, {4} changed, {5} unchanged, {6} moved, {7} newly missing, {8} failed to load",
     "{1}: 録音 {2} 件: 追加 {3}、変更 {4}、変更なし {5}、移動 {6}、新たに見つからない {7}、読み込み失敗 {8}"},
    {Msg::CliPurged, "{1}: purged {2} missing recording(s)", "{1}: 見つからない録音 {2} 件を削除しました"},
    {Msg::CliClipsSkipped, "{1}: {2}; its clips are skipped", "{1}: {2}。この録音のクリップは切り出しません"},
    {Msg::CliExportOf, "the export of {1}", "{1} の CSV 出力"},
    {Msg::CliClipOfClip, "the clip of --clip", "--clip のクリップ"},
    {Msg::CliListOfClips, "the list of --clips", "--clips の一覧"},
    {Msg::CliOneFile, "{1} ({2}) and {3} ({4}) are one file: a run never writes a file twice",
     "{1} ({2}) と {3} ({4}) は同じファイルです: 1 回の実行で同じファイルに 2 度は書き込みません"},
    {Msg::CliNoData, "{1}: no data", "{1}: データがありません"},
    {Msg::CliNoRowToClip, "{1}: no row {2} to clip ({3} shown)", "{1}: 切り出す {2} 行目がありません (表示は {3} 行)"},
    {Msg::CliStdoutCanNotWrite, "standard output: can not write: {1}", "標準出力: 書き込めません: {1}"},
    {Msg::CliUnknownMode, "unknown mode '{1}' for --modes (use {2})",
     "--modes のモード '{1}' はありません ({2} から選んでください)"},
    {Msg::CliLevelWanted, "--level wants L:H, two numbers, for example -80:-60, not \"{1}\"",
     "--level には L:H の形で 2 つの数値を指定してください (例: -80:-60)。\"{1}\" は使えません"},
    {Msg::CliLevelAboveH, "--level: L is above H", "--level: L が H より大きくなっています"},
    {Msg::CliClipRowWanted, "--clip: ROW must be a row number from 1",
     "--clip: ROW には 1 以上の行番号を指定してください"},
    {Msg::CliFormatWanted, "--format wants table or csv", "--format には table か csv を指定してください"},
    {Msg::CliClipsWanted, "--clips wants a folder", "--clips にはフォルダーを指定してください"},
    {Msg::CliFileWanted, "{1} wants a file", "{1} にはファイルを指定してください"},
    {Msg::CliForgetWanted, "--forget wants a recording or a folder",
     "--forget には録音ファイルかフォルダーを指定してください"},
    {Msg::CliArchiveTakesNoRecordings, "--archive takes no recordings: it searches the archive",
     "--archive には録音ファイルを指定できません: アーカイブを検索します"},
    {Msg::CliIndexWanted, "--index wants a recording or a folder (or --forget PATH, --purge-missing)",
     "--index には録音ファイルかフォルダーを指定してください (または --forget PATH, --purge-missing)"},
    {Msg::CliRecordingRequired, "RECORDING.wav is required", "RECORDING.wav を指定してください"},
    {Msg::CliClipOneRecording, "--clip works on one recording only", "--clip には録音ファイルを 1 つだけ指定できます"},
    {Msg::CliUsageError, "kolvane-cli: {1} (see kolvane-cli --help)",
     "kolvane-cli: {1} (kolvane-cli --help を参照してください)"},
    {Msg::CliNoArchive, "kolvane-cli: this build has no archive: --index and --archive are not available",
     "kolvane-cli: このビルドにはアーカイブ機能がありません: --index と --archive は使えません"},

    // kolvane-mkdemo.
    {Msg::MkDemoUsageError, "kolvane-mkdemo: {1}\nTry 'kolvane-mkdemo --help' for more information.",
     "kolvane-mkdemo: {1}\n詳しくは 'kolvane-mkdemo --help' を実行してください。"},
    {Msg::MkDemoOneOutput, "only one output file may be given, got '{1}' and '{2}'",
     "出力ファイルは 1 つだけ指定できます ('{1}' と '{2}' が指定されました)"},
    {Msg::MkDemoUnknownOption, "unknown option '{1}'", "'{1}' というオプションはありません"},
    {Msg::MkDemoNeedsValue, "option '{1}' needs a value", "オプション '{1}' には値が必要です"},
    {Msg::MkDemoBadMinutes, "bad value '{1}' for {2}: give a number of minutes above 0, such as 3 or 0.5",
     "{2} の値 '{1}' は使えません: 3 や 0.5 のように 0 より大きい長さ (分) を指定してください"},
    {Msg::MkDemoBadWhole, "bad value '{1}' for {2}: give a whole number, 0 or more",
     "{2} の値 '{1}' は使えません: 0 以上の整数を指定してください"},
    {Msg::MkDemoBadRate, "bad value '{1}' for {2}: give a rate in Hz from 8000 to 192000",
     "{2} の値 '{1}' は使えません: サンプリング周波数を 8000 から 192000 Hz の間で指定してください"},
    {Msg::MkDemoNoOutput, "no output file given", "出力ファイルが指定されていません"},
    {Msg::MkDemoTooShort, "the recording is too short for any transmission",
     "録音が短すぎて送信を 1 件も入れられません"},
    {Msg::MkDemoTooMany, "too many transmissions: {1} do not fit in this recording, at most {2} do",
     "送信が多すぎます: この録音に {1} 件は入りません (最大 {2} 件)"},
    {Msg::MkDemoBadLength,
     "the recording would be too long or too short: a WAV file holds under 4 GiB of samples and needs room for the "
     "signature",
     "録音が長すぎるか短すぎます: WAV ファイルのサンプルは 4 GiB 未満で、署名の入る長さが必要です"},
    {Msg::MkDemoCanNotWrite, "kolvane-mkdemo: cannot write '{1}'", "kolvane-mkdemo: '{1}' に書き込めません"},
    {Msg::MkDemoWrote, "Wrote {1}: {2} transmissions, {3} minutes at {4} Hz (seed {5})",
     "{1} を書き込みました: 送信 {2} 件、{3} 分、{4} Hz (シード {5})"},
    {Msg::ArchiveOfVersion1,
     "{1}: an archive of schema version 1, made by an earlier Kolvane; index it once (kolvane-cli --index {1}, or "
     "Add folder... in the archive window) to upgrade it, then search it",
     "{1}: 以前の Kolvane が作ったスキーマ バージョン 1 のアーカイブです。一度登録を実行すると (kolvane-cli "
     "--index {1}、またはアーカイブ ウィンドウの「フォルダーを追加...」) アップグレードされ、検索できるようになります"},
    {Msg::ArchiveUpgrading,
     "{1}: upgrading the archive from schema version 1 to 2, once (cut short, it stays at version 1 and the next "
     "index run upgrades it again)",
     "{1}: アーカイブをスキーマ バージョン 1 から 2 へ一度だけアップグレードしています(中断されてもバージョン 1 "
     "のまま残り、次の登録の実行で再びアップグレードされます)"},
    {Msg::MkDemoBadChannels,
     "bad value '{1}' for {2}: give a number of channels from 0 to {3} (0: each transmission a channel of its own)",
     "{2} の値 '{1}' は使えません: チャンネル数を 0 から {3} の間で指定してください (0 は送信ごとに別のチャンネル)"},
    {Msg::ChannelLine, "{1}, line {2}: {3}", "{1} の {2} 行目: {3}"},
    {Msg::ChannelOpenQuote, "a quoted text is never closed; the channel list is not used",
     "引用符で始まる文字列が閉じていません。チャンネル一覧は使われません"},
    {Msg::ChannelNoHeader, "no header line naming a Frequency column; the channel list is not used",
     "Frequency 列を示す見出し行がありません。チャンネル一覧は使われません"},
    {Msg::ChannelNoNameColumn, "no Name, Alpha Tag or Description column; the channel list is not used",
     "Name、Alpha Tag、Description のいずれの列もありません。チャンネル一覧は使われません"},
    {Msg::ChannelNoFrequency, "no frequency; the line is skipped", "周波数がありません。この行は飛ばします"},
    {Msg::ChannelBadFrequency, "\"{1}\" is no frequency in MHz; the line is skipped",
     "「{1}」は MHz の周波数ではありません。この行は飛ばします"},
    {Msg::ChannelBadMode, "\"{1}\" is no mode Kolvane knows; the line is skipped",
     "「{1}」は Kolvane の知らないモードです。この行は飛ばします"},
    {Msg::ChannelNoName, "neither a name nor a group; the line is skipped",
     "名前もグループもありません。この行は飛ばします"},
    {Msg::ChannelNotText, "not UTF-8 text; the line is skipped", "UTF-8 の文字列ではありません。この行は飛ばします"},
    {Msg::ChannelTooLarge, "larger than {1} MB; the channel list is not used",
     "{1} MB を超えています。チャンネル一覧は使われません"},
    {Msg::ChannelCanNotRead, "can not read: {1}; the channel list is not used",
     "読み込めません: {1}。チャンネル一覧は使われません"},
    {Msg::ChannelNotWritten, "{1}: the channel list was not changed: {2}",
     "{1}: チャンネル一覧は変更されていません: {2}"},
    {Msg::ChannelDamagedNoEdit, "the list can not be read ({1}); mend it first",
     "一覧が読めません ({1})。先に直してください"},
    {Msg::WebNotFound, "nothing here: {1}", "ここには何もありません: {1}"},
    {Msg::WebBadNumber, "{1} wants a whole number from {2} to {3}, not \"{4}\"",
     "{1} には {2} から {3} までの整数を指定してください (\"{4}\" は使えません)"},
    {Msg::WebBadChoice, "{1} wants {2}, not \"{3}\"", "{1} には {2} を指定してください (\"{3}\" は使えません)"},
    {Msg::WebBadCursor, "the search cannot be continued from there (the archive changed); search again",
     "その位置から検索を続けられません (アーカイブが変わりました)。もう一度検索してください"},
    {Msg::WebBadDate, "date wants a day as YYYY/MM/DD, not \"{1}\"",
     "date には日付を YYYY/MM/DD で指定してください (\"{1}\" は使えません)"},
    {Msg::WebBadId, "id wants RECORDING-ROW (two whole numbers), not \"{1}\"",
     "id には RECORDING-ROW (2 つの整数) を指定してください (\"{1}\" は使えません)"},
    {Msg::WebNoSuchItem, "no item {1} in the archive", "アーカイブに項目 {1} はありません"},
    {Msg::WebClipSource, "{1}: {2}; its clips cannot be played", "{1}: {2}。クリップを再生できません"},
    {Msg::WebClipTooLong, "the clip is {1} s long; clips over an hour are not served",
     "クリップの長さが {1} 秒あります。1 時間を超えるクリップは送れません"},
    {Msg::WebClipFailed, "the clip of item {1} could not be cut", "項目 {1} のクリップを切り出せませんでした"},
    {Msg::WebArchiveFailed, "{1}: the archive could not be read: {2}", "{1}: アーカイブを読めませんでした: {2}"},
    {Msg::WebNeedsParameter, "{1} is required", "{1} を指定してください"},
    {Msg::WebBusy, "the archive is busy; try again in a moment",
     "アーカイブが混み合っています。少し待ってからもう一度試してください"},
    {Msg::WebOpen, "Open {1}", "{1} を開いてください"},
    {Msg::WebKeyMade,
     "A new access key was made and kept in {1} (readable by you alone); delete the file to make "
     "another",
     "新しいアクセス キーを作り、{1} に保存しました "
     "(あなただけが読めます)。別のキーにするにはこのファイルを削除してください"},
    {Msg::WebKeyNotKept, "{1}: the access key can not be kept: {2}", "{1}: アクセス キーを保存できません: {2}"},
    {Msg::WebKeyDamaged, "{1}: this is no access key (32 hex digits); delete the file to make a new one",
     "{1}: アクセス キー (16 進 32 桁) ではありません。新しいキーを作るにはこのファイルを削除してください"},
    {Msg::WebKeyKept,
     "The access key is kept in {1}: a device that has not been let in yet opens the address with ?key= and the "
     "key once",
     "アクセス キーは {1} に保存されています。まだ接続していない機器では、アドレスの後に ?key= "
     "とキーを付けて一度開いてください"},
    {Msg::WebNoRandom, "the system gave no random bytes for the access key",
     "アクセス キーに使う乱数をシステムから得られませんでした"},
    {Msg::WebBadListen, "--listen wants HOST:PORT (a port from 0 to 65535, an IPv6 address in brackets), not \"{1}\"",
     "--listen には HOST:PORT (ポートは 0 から 65535、IPv6 アドレスは角かっこで囲む) "
     "を指定してください。「{1}」は使えません"},
    {Msg::WebCanNotListen, "can not listen on {1}: {2}", "{1} で待ち受けできません: {2}"},
    {Msg::WebTlsRefused, "can not use the certificate {1} with the key {2}: {3}",
     "証明書 {1} と鍵 {2} を使えません: {3}"},
    {Msg::WebNoTls, "this build has no TLS: --tls is not available",
     "このビルドには TLS がありません: --tls は使えません"},
    {Msg::WebUsageError, "kolvane-web: {1} (see kolvane-web --help)", "kolvane-web: {1} (kolvane-web --help を参照)"},
    {Msg::WebChannelsRead, "{1}: the channel list was read again", "{1}: チャンネル一覧を読み直しました"},
    {Msg::WebIndexed,
     "{1}: {2} recordings found, {3} added, {4} changed, {5} unchanged, {6} moved, {7} missing, {8} failed",
     "{1}: 録音 {2} 件、追加 {3}、変更 {4}、変更なし {5}、移動 {6}、見つからない {7}、失敗 {8}"},
    {Msg::WebStopped, "kolvane-web stopped", "kolvane-web を停止しました"},
    {Msg::WebMethod, "only GET and HEAD are answered", "GET と HEAD にだけ応答します"},
    {Msg::WebKeyWanted, "the access key is missing or wrong: open the address kolvane-web printed",
     "アクセス キーがないか、間違っています。kolvane-web が表示したアドレスを開いてください"},
    {Msg::WebWrongHost, "this server answers only requests addressed to the loopback address",
     "このサーバーはループバック アドレス宛ての要求にだけ応答します"},
    {Msg::WebBadPath, "the path can not be decoded", "パスを解読できません"},
    {Msg::WebBadRequest, "the request can not be read", "要求を読み取れません"},
    {Msg::WebLineTooLong, "the request line is too long", "要求行が長すぎます"},
    {Msg::WebHeadTooLarge, "the request's headers are too large", "要求ヘッダーが大きすぎます"},
    {Msg::WebHeadTooSlow, "the request's headers did not arrive in time", "要求ヘッダーが時間内に届きませんでした"},
    {Msg::WebServerBusy, "the server is busy; try again in a moment",
     "サーバーが混み合っています。少し待ってからもう一度お試しください"},
    {Msg::WebBadRange, "the range asked for lies outside the {1} bytes of the answer",
     "要求された範囲は応答の {1} バイトの外にあります"},
    {Msg::WebCanNotSend, "the answer can not be read to be sent", "応答を送るために読み込めません"},
    {Msg::WebFailed, "the request failed in the server", "サーバー内で要求の処理に失敗しました"},
};

// Adding a Msg without a row, or a row without a Msg, fails the build here. Without this check
// every later id would silently read its neighbour's text.
static_assert(std::size(kMessages) == static_cast<size_t>(Msg::Count), "one row per message");

// Runs at compile time through the static_assert below. It returns false at the first row whose id
// differs from its position, such as two rows swapped.
constexpr bool InOrder()
{
    for (size_t i = 0; i < std::size(kMessages); ++i) {
        // The cast relies on the ids being numbered 0, 1, 2 and so on without gaps; that numbering
        // is what the table's order is checked against.
        if (kMessages[i].id != static_cast<Msg>(i))
            return false;
    }
    return true;
}
// Together with the count check, this guarantees that kMessages[static_cast<size_t>(id)].id == id
// for every id below Msg::Count. RawText depends on this.
static_assert(InOrder(), "the rows in the order of Msg");

// Only the three characters '{', a digit 1 to 9 and '}' count as a placeholder. "{0}", "{10}",
// "{a}" and a lone "{" are ordinary text and are copied as they stand, so a message can refer to
// at most nine arguments.
bool IsPlaceholder(std::string_view text, size_t at)
{
    // The bounds test comes first, so a '{' in the last two characters of a text is never read
    // past. For example, "x{" or "x{1" gives false.
    return at + 2 < text.size() && text[at] == '{' && text[at + 1] >= '1' && text[at + 1] <= '9' && text[at + 2] == '}';
}

} // namespace

// The span covers the static table itself, in Msg order with both languages, and stays valid for
// the whole run.
std::span<const MessageText> MessageCatalog()
{
    return kMessages;
}

// The returned pointer is to a string literal in the table and never needs freeing.
const char* RawText(Language language, Msg id)
{
    const size_t index = static_cast<size_t>(id);
    // An id outside the table, Msg::Count among them, yields an empty text instead of a read past
    // the end. TextIn then returns an empty string whatever the arguments.
    if (index >= std::size(kMessages))
        return "";
    // Every language other than Japanese reads the English column.
    return language == Language::Japanese ? kMessages[index].japanese : kMessages[index].english;
}

// Arguments are matched by position, {1} to the first and {2} to the second. Each language's text
// may use them in its own order, any number of times, or not at all.
std::string TextIn(Language language, Msg id, std::initializer_list<std::string_view> args)
{
    // A view of a string literal, so it stays valid while the output is built.
    const std::string_view text = RawText(language, id);
    // The reserve is only a capacity hint; the output grows past it when the arguments are long.
    std::string out;
    out.reserve(text.size() + 32);
    // The loop walks byte by byte. The multi-byte UTF-8 sequences of the Japanese texts are copied
    // unchanged, because none of their bytes is below 0x80 and so none can equal '{', a digit or
    // '}'.
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPlaceholder(text, i)) {
            // The digit '1' gives index 0. For example, with the Japanese MkDemoBadMinutes text
            // "{2} の値 '{1}' ..." and the arguments {"abc", "-m"}, {2} takes "-m" and {1} takes
            // "abc", so the output starts "-m の値 'abc'".
            const size_t number = static_cast<size_t>(text[i + 1] - '1');
            // A placeholder whose number exceeds the arguments given is left in the output
            // literally. With one argument, "{1}: {2}" becomes "x: {2}", because the '{' falls
            // through to the copy below and the '2' and '}' after it are plain text.
            if (number < args.size()) {
                out.append(*(args.begin() + number));
                // Together with the loop's own ++i, this steps past all three placeholder
                // characters. The inserted argument is never scanned again, so an argument that
                // itself contains "{1}" appears unchanged.
                i += 2;
                continue;
            }
        }
        // Plain bytes, and placeholders that have no argument, are copied one at a time.
        out.push_back(text[i]);
    }
    return out;
}

// The language is read on every call, so a SetLanguage made later changes the texts made after it.
// Texts already returned stay in the language they were made in.
std::string Text(Msg id, std::initializer_list<std::string_view> args)
{
    // CurrentLanguage is English until a program sets it, so texts made before then come out in
    // English.
    return TextIn(CurrentLanguage(), id, args);
}

// Each digit appears once, in ascending order, whatever the text's order or repeats.
// ArchiveOfVersion1, which uses {1} twice, gives "1", and a text with "{2} ... {1}" gives "12". A
// text with no placeholders gives an empty string.
std::string PlaceholdersOf(std::string_view text)
{
    std::string numbers;
    // The same IsPlaceholder test is used as in TextIn, so "{0}" or "{10}" is not reported here
    // either.
    for (size_t i = 0; i < text.size(); ++i) {
        // The result holds at most nine distinct digits, so a linear find is enough to keep out
        // duplicates.
        if (IsPlaceholder(text, i) && numbers.find(text[i + 1]) == std::string::npos)
            numbers.push_back(text[i + 1]);
    }
    // Sorting makes the result depend only on which numbers occur. An English "{1} ... {2}" and a
    // Japanese "{2} ... {1}" both give "12".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
