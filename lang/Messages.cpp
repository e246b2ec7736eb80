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
    {Msg::ArchiveOfVersion1,
     "{1}: an archive of schema version 1, made by an earlier Kolvane; index it once (kolvane-cli --index {1}, or "
     "Add folder... in the archive window) to upgrade it, then search it",
     "{1}: 以前の Kolvane が作ったスキーマ バージョン 1 のアーカイブです。一度インデックスを実行すると"
     "(kolvane-cli --index {1}、またはアーカイブ ウィンドウの Add "
     "folder...)アップグレードされ、検索できるようになります"},
    {Msg::ArchiveUpgrading,
     "{1}: upgrading the archive from schema version 1 to 2, once (cut short, it stays at version 1 and the next "
     "index run upgrades it again)",
     "{1}: アーカイブをスキーマ バージョン 1 から 2 へ一度だけアップグレードしています(中断されてもバージョン 1 "
     "のまま残り、次のインデックス実行で再びアップグレードされます)"},
};

static_assert(std::size(kMessages) == static_cast<size_t>(Msg::Count), "one row per message");

constexpr bool InOrder()
{
    for (size_t i = 0; i < std::size(kMessages); ++i) {
        if (kMessages[i].id != static_cast<Msg>(i))
            return false;
    }
    return true;
}
static_assert(InOrder(), "the rows in the order of Msg");

bool IsPlaceholder(std::string_view text, size_t at)
{
    return at + 2 < text.size() && text[at] == '{' && text[at + 1] >= '1' && text[at + 1] <= '9' && text[at + 2] == '}';
}

} // namespace

std::span<const MessageText> MessageCatalog()
{
    return kMessages;
}

const char* RawText(Language language, Msg id)
{
    const size_t index = static_cast<size_t>(id);
    if (index >= std::size(kMessages))
        return "";
    return language == Language::Japanese ? kMessages[index].japanese : kMessages[index].english;
}

std::string TextIn(Language language, Msg id, std::initializer_list<std::string_view> args)
{
    const std::string_view text = RawText(language, id);
    std::string out;
    out.reserve(text.size() + 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPlaceholder(text, i)) {
            const size_t number = static_cast<size_t>(text[i + 1] - '1');
            if (number < args.size()) {
                out.append(*(args.begin() + number));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string Text(Msg id, std::initializer_list<std::string_view> args)
{
    return TextIn(CurrentLanguage(), id, args);
}

std::string PlaceholdersOf(std::string_view text)
{
    std::string numbers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPlaceholder(text, i) && numbers.find(text[i + 1]) == std::string::npos)
            numbers.push_back(text[i + 1]);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
