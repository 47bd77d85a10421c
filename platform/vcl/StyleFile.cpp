// Style files are UTF-8 text, one statement a line; blank lines and lines starting with "#" are
// skipped, and words are separated by blanks:
//
//   tunewright-style 1                   first statement: the format and its version
//   name Charcoal Dark Slate             required; the rest of the line, trimmed
//   author Tunewright                    optional
//   dark yes                             required: yes or no
//   system clBtnFace #2D2D30             a system colour's replacement (class-library name)
//   color scWindow #1E1E1E               a style colour (TStyleColor name)
//   font sfButtonTextNormal #DCDCDC      a font colour (TStyleFont name)
//   element teButton 1 2 fill #3C3C3C border #707070 glyph #DCDCDC text #FFFFFF image hot.png
//   element teMenu 11 * fill #000000 size 16x16
//
// An element line names the element class, the part and the state (numbers as in the themed
// element details; "*" for every part or every state), then any of fill, border, glyph, text (each
// "#RRGGBB"), image (a PNG beside the style file) and size (the actual size, "WxH", 1 to 256 each). A state's own line wins over its part's "*"
// line, which wins over the element's "* *" line. Every value is checked; the first error raises
// EStyleFileError with the file and the line, and nothing of the file is used.
#include "vcl/StyleFile.h"
#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/Streams.h"

#include <QDir>
#include <QStringList>

#include <iterator>
#include <memory>
#include <set>
#include <tuple>

namespace vcl {

namespace {

// The order must follow TThemedElement: Element() casts a position in this table to the enum, and
// ElementName() indexes the table by the enum value. The two tables below follow TStyleColor and
// TStyleFont in the same way.
const char* const ElementNames[] = {
    "teButton", "teClock", "teComboBox", "teEdit",
    "teExplorerBar", "teHeader", "teListView", "teMenu",
    "tePage", "teProgress", "teRebar", "teScrollBar",
    "teSpin", "teStartPanel", "teStatus", "teTab",
    "teTaskBand", "teTaskBar", "teToolBar", "teToolTip",
    "teTrackBar", "teTrayNotify", "teTreeview", "teWindow",
    "teDatePicker", "teMonthCal", "teTextStyle", "teNavigation",
    "teTaskDialog", "teCategoryButtons", "teCategoryPanelGroup", "teCheckListBox",
    "teControlBar", "teDataNavButtons", "teGrid", "teHint",
    "tePanel", "teTextLabel",
};

const char* const StyleColorNames[] = {
    "scBorder", "scButtonDisabled", "scButtonFocused", "scButtonHot",
    "scButtonNormal", "scButtonPressed", "scCategoryButtons", "scCategoryButtonsGradientBase",
    "scCategoryButtonsGradientEnd", "scCategoryPanelGroup", "scComboBox", "scComboBoxDisabled",
    "scEdit", "scEditDisabled", "scGrid", "scGenericBackground",
    "scGenericGradientBase", "scGenericGradientEnd", "scHintGradientBase", "scHintGradientEnd",
    "scListBox", "scListBoxDisabled", "scListView", "scPanel",
    "scPanelDisabled", "scSplitter", "scToolBarGradientBase", "scToolBarGradientEnd",
    "scTreeView", "scWindow",
};

// Words in a style file are compared with these letter for letter, so a style has to write
// sfCatgeoryButtonsHot exactly as spelled here.
const char* const StyleFontNames[] = {
    "sfButtonTextDisabled", "sfButtonTextFocused", "sfButtonTextHot", "sfButtonTextNormal",
    "sfButtonTextPressed", "sfCaptionTextInactive", "sfCaptionTextNormal", "sfCategoryPanelGroupHeaderHot",
    "sfCategoryPanelGroupHeaderNormal", "sfCatgeoryButtonsCategoryNormal", "sfCatgeoryButtonsCategorySelected", "sfCatgeoryButtonsHot",
    "sfCatgeoryButtonsNormal", "sfCatgeoryButtonsSelected", "sfCheckBoxTextDisabled", "sfCheckBoxTextFocused",
    "sfCheckBoxTextHot", "sfCheckBoxTextNormal", "sfCheckBoxTextPressed", "sfComboBoxItemDisabled",
    "sfComboBoxItemFocused", "sfComboBoxItemHot", "sfComboBoxItemNormal", "sfComboBoxItemSelected",
    "sfEditBoxTextDisabled", "sfEditBoxTextFocused", "sfEditBoxTextHot", "sfEditBoxTextNormal",
    "sfEditBoxTextSelected", "sfGridItemFixedHot", "sfGridItemFixedNormal", "sfGridItemFixedPressed",
    "sfGridItemNormal", "sfGridItemSelected", "sfGroupBoxTextDisabled", "sfGroupBoxTextNormal",
    "sfHeaderSectionTextDisabled", "sfHeaderSectionTextHot", "sfHeaderSectionTextNormal", "sfHeaderSectionTextPressed",
    "sfListItemTextDisabled", "sfListItemTextFocused", "sfListItemTextHot", "sfListItemTextNormal",
    "sfListItemTextSelected", "sfMenuItemTextDisabled", "sfMenuItemTextHot", "sfMenuItemTextNormal",
    "sfMenuItemTextSelected", "sfPanelTextDisabled", "sfPanelTextNormal", "sfPopupMenuItemTextDisabled",
    "sfPopupMenuItemTextHot", "sfPopupMenuItemTextNormal", "sfPopupMenuItemTextSelected", "sfRadioButtonTextDisabled",
    "sfRadioButtonTextFocused", "sfRadioButtonTextHot", "sfRadioButtonTextNormal", "sfRadioButtonTextPressed",
    "sfSmCaptionTextInactive", "sfSmCaptionTextNormal", "sfStatusPanelTextDisabled", "sfStatusPanelTextNormal",
    "sfTabTextActiveDisabled", "sfTabTextActiveHot", "sfTabTextActiveNormal", "sfTabTextInactiveDisabled",
    "sfTabTextInactiveHot", "sfTabTextInactiveNormal", "sfTextLabelDisabled", "sfTextLabelFocused",
    "sfTextLabelHot", "sfTextLabelNormal", "sfToolItemTextDisabled", "sfToolItemTextHot",
    "sfToolItemTextNormal", "sfToolItemTextSelected", "sfTreeItemTextDisabled", "sfTreeItemTextFocused",
    "sfTreeItemTextHot", "sfTreeItemTextNormal", "sfTreeItemTextSelected", "sfWindowTextDisabled",
    "sfWindowTextNormal",
};
// These catch a missing or extra name, not two swapped ones: a swap still compiles and gives
// colours to the wrong entry.
static_assert(std::size(ElementNames) == size_t(teTextLabel) + 1);
static_assert(std::size(StyleColorNames) == size_t(scWindow) + 1);
static_assert(std::size(StyleFontNames) == size_t(sfWindowTextNormal) + 1);

constexpr qint64 MaxFileSize = 4 << 20; // far beyond any real style; keeps a stray file from filling memory
// Parts and states in a file run from 1 to these limits; 0 is kept for "*".
constexpr int MaxPart = 64;
constexpr int MaxState = 64;
constexpr int MaxElementSize = 256;
const char Magic[] = "tunewright-style";

// The comparison is case-sensitive and exact; -1 tells the caller to report the word as unknown.
template <size_t N> int IndexOf(const char* const (&Names)[N], const QString& Word) {
    for (size_t i = 0; i < N; ++i)
        if (Word == QLatin1String(Names[i])) return int(i);
    return -1;
}

// Parses one text. FLine and FElementsSeen carry over from line to line and are not cleared at the
// start of Parse(), so each text needs its own Parser.
class Parser {
public:
    Parser(const QString& Source, const QString& Folder) : FSource(Source), FFolder(Folder) {}

    // Every check below ends here when it fails. Because this throws, the code after a failed
    // check can rely on the checked condition, for example that a word exists before it is
    // indexed.
    [[noreturn]] void Fail(const QString& What) const {
        throw EStyleFileError(QStringLiteral("%1, line %2: %3").arg(FSource).arg(FLine).arg(What), FLine);
    }

    // Turns #RRGGBB into a TColor, which holds red in the low byte and blue in the third: #2D2D30
    // is read as 0x2D2D30 and becomes 0x302D2D. The top byte stays zero. The length and "#" are
    // tested first, so a shorter word never reaches Word[0] or the conversion.
    TColor Color(const QString& Word) const {
        bool ok = Word.size() == 7 && Word[0] == u'#';
        const uint rgb = ok ? Word.mid(1).toUInt(&ok, 16) : 0;
        if (!ok) Fail(QStringLiteral("'%1' is not a colour (#RRGGBB)").arg(Word));
        return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }

    // "*" becomes 0 while a written 0 is refused, so a 0 in a parsed entry can only have come from
    // "*". What is the word used for the value in the message.
    int Number(const QString& Word, int Max, const char* What) const {
        if (Word == u"*") return 0;
        bool ok = false;
        const int n = Word.toInt(&ok);
        if (!ok || n < 1 || n > Max) Fail(QStringLiteral("%1 '%2' is not * or 1 to %3").arg(QLatin1String(What), Word).arg(Max));
        return n;
    }

    QString Image(const QString& Name) const {
        // Only files inside the style's folder: a style file must not reach elsewhere.
        if (QDir::isAbsolutePath(Name) || Name.split(u'/').contains(QStringLiteral("..")))
            Fail(QStringLiteral("image '%1' is not a file beside the style").arg(Name));
        // The file has to exist at parse time, so parsing depends on the folder and not on the
        // text alone. The name is returned as written, relative to the folder, and StyleFileText()
        // writes it back that way.
        if (!rtl::RegularFileExists(StyleImagePath(FFolder, Name))) Fail(QStringLiteral("image '%1' does not exist").arg(Name));
        return Name;
    }

    // "16x16" splits into two pieces; "16" or "1x2x3" does not, which leaves both flags false and
    // ends in the same message as a number out of range. Look is changed only after both numbers
    // have passed.
    void Size(const QString& Word, TStyleElementLook& Look) const {
        const QStringList wh = Word.split(u'x');
        bool okW = false, okH = false;
        const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0, h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 1 || h < 1 || w > MaxElementSize || h > MaxElementSize)
            Fail(QStringLiteral("size '%1' is not WxH with 1 to %2 each").arg(Word).arg(MaxElementSize));
        Look.Width = w;
        Look.Height = h;
    }

    // Handles one element line: W[1] to W[3] are class, part and state, and key and value pairs
    // start at W[4]. Six words are therefore the least that gives one pair.
    void Element(const QStringList& W, TStyleFileData& D) {
        if (W.size() < 6) Fail(QStringLiteral("an element needs a class, part, state and at least one colour"));
        const int element = IndexOf(ElementNames, W[1]);
        if (element < 0) Fail(QStringLiteral("unknown element '%1'").arg(W[1]));
        TStyleElementEntry e;
        e.Element = TThemedElement(element);
        e.Part = Number(W[2], MaxPart, "part");
        e.State = Number(W[3], MaxState, "state");
        // Find() takes any entry with part 0 as the look of the whole element without testing its
        // state, so "* 2" must not get into the list.
        if (e.Part == 0 && e.State != 0) Fail(QStringLiteral("a state needs a part"));
        // The loop below reads W[i + 1] without a check of its own and relies on this. With seven
        // words, three are left after the first four, and the last is a key without a value.
        if ((W.size() - 4) % 2) Fail(QStringLiteral("'%1' has no value").arg(W.last()));
        // Remembers the keys of this line alone; without it a second "fill" would silently replace
        // the first.
        QStringList seen;
        for (qsizetype i = 4; i < W.size(); i += 2) {
            const QString& key = W[i];
            if (seen.contains(key)) Fail(QStringLiteral("'%1' given twice").arg(key));
            seen << key;
            if (key == u"fill") e.Look.Fill = Color(W[i + 1]);
            else if (key == u"border") e.Look.Border = Color(W[i + 1]);
            else if (key == u"glyph") e.Look.Glyph = Color(W[i + 1]);
            else if (key == u"text") e.Look.Text = Color(W[i + 1]);
            else if (key == u"image") e.Look.Image = Image(W[i + 1]);
            else if (key == u"size") Size(W[i + 1], e.Look);
            else Fail(QStringLiteral("unknown element key '%1'").arg(key));
        }
        // A set, not a scan of the entries so far: a file of many thousand lines must not take minutes.
        if (!FElementsSeen.insert({int(e.Element), e.Part, e.State}).second)
            Fail(QStringLiteral("element %1 %2 %3 given twice").arg(W[1], W[2], W[3]));
        // Entries are added in file order, and StyleFileText() writes them back in that order.
        D.Elements.push_back(std::move(e));
    }

    // Shared by the system, color and font statements. The word count is tested before Index, so
    // callers may pass -1 for a line too short to look up and still get the message about the
    // missing words.
    template <class Key> void Entry(const QStringList& W, int Index, std::map<Key, TColor>& Map, const char* What) {
        if (W.size() != 3) Fail(QStringLiteral("'%1' needs a name and a colour").arg(W[0]));
        if (Index < 0) Fail(QStringLiteral("unknown %1 '%2'").arg(QLatin1String(What), W[1]));
        // emplace leaves an existing key alone and returns false, which shows the duplicate. The
        // key is the index and not the word, so two names that resolve to one index also count as
        // given twice.
        if (!Map.emplace(Key(Index), Color(W[2])).second) Fail(QStringLiteral("%1 '%2' given twice").arg(QLatin1String(What), W[1]));
    }

    // Fills a local result and returns it only after the last check; since Fail() throws, a caller
    // never receives a half-filled style.
    TStyleFileData Parse(const QByteArray& Text) {
        TStyleFileData d;
        d.Folder = FFolder;
        bool started = false, haveDark = false;
        // A newline at the end of the text gives one more, empty line, which is skipped like other
        // blank lines.
        const QList<QByteArray> lines = Text.split('\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            FLine = int(n) + 1;
            QByteArray raw = lines[n];
            if (raw.endsWith('\r')) raw.chop(1);
            // A UTF-8 byte order mark can stand only at the very start. Left in place, it would
            // become part of the first word and the format name would not match.
            if (n == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            // fromUtf8 puts replacement characters in place of broken bytes, so encoding the
            // result again gives different bytes. Comment lines have been skipped by now and may
            // hold any bytes.
            if (line.toUtf8() != raw.trimmed()) Fail(QStringLiteral("the line is not valid UTF-8"));
            // Words are split at spaces, so an image name cannot contain one. The line is not
            // empty after trimming, so w[0] exists.
            const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
            const QString& key = w[0];
            // Until the format statement has been seen nothing else is accepted, so a text of
            // another kind fails at its first statement.
            if (!started) {
                if (w.size() != 2 || key != QLatin1String(Magic)) Fail(QStringLiteral("not a style file"));
                if (w[1] != u"1") Fail(QStringLiteral("style format version '%1' is not supported").arg(w[1]));
                started = true;
                continue;
            }
            if (key == u"name" || key == u"author") {
                QString& field = key == u"name" ? d.Name : d.Author;
                // An empty field doubles as "not given yet". That works because an empty value is
                // refused just below, so a field that was set is never empty.
                if (!field.isEmpty()) Fail(QStringLiteral("'%1' given twice").arg(key));
                // Taken from the line and not from the words, so that several spaces inside a name
                // are kept.
                field = line.mid(key.size()).trimmed();
                if (field.isEmpty()) Fail(QStringLiteral("'%1' is empty").arg(key));
            } else if (key == u"dark") {
                // Needs its own flag: d.Dark is false both before the statement and after "dark
                // no".
                if (haveDark) Fail(QStringLiteral("'dark' given twice"));
                if (w.size() != 2 || (w[1] != u"yes" && w[1] != u"no")) Fail(QStringLiteral("'dark' must be yes or no"));
                d.Dark = w[1] == u"yes";
                haveDark = true;
            } else if (key == u"system") {
                TColor c = clNone;
                // IdentToColor also knows ordinary colours, so the system colour bits are tested
                // too; a name such as clRed is reported as unknown. The low byte is then the
                // COLOR_ index used as the map key.
                const bool isSystem = w.size() > 1 && IdentToColor(w[1], c) && (c & clSystemColor) == clSystemColor;
                Entry(w, isSystem ? int(c & 0xFF) : -1, d.SystemColors, "system colour");
            } else if (key == u"color") {
                Entry(w, w.size() > 1 ? IndexOf(StyleColorNames, w[1]) : -1, d.StyleColors, "style colour");
            } else if (key == u"font") {
                Entry(w, w.size() > 1 ? IndexOf(StyleFontNames, w[1]) : -1, d.FontColors, "font colour");
            } else if (key == u"element") {
                Element(w, d);
            } else {
                Fail(QStringLiteral("unknown statement '%1'").arg(key));
            }
        }
        FLine = 0;
        if (!started) Fail(QStringLiteral("not a style file"));
        if (d.Name.isEmpty()) Fail(QStringLiteral("the style has no name"));
        if (!haveDark) Fail(QStringLiteral("the style does not say whether it is dark"));
        return d;
    }

private:
    QString FSource, FFolder;
    int FLine = 0;
    // Element, part and state of the entries added so far, with 0 for "*".
    std::set<std::tuple<int, int, int>> FElementsSeen;
};

// The reverse of Parser::Color(): 0x302D2D gives #2D2D30. The width of six with leading zeros
// matters, since Color() accepts exactly seven characters; a top byte is dropped.
QString Hex(TColor C) {
    const uint v = uint(C);
    return QStringLiteral("#%1").arg(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF), 6, 16, QChar(u'0')).toUpper();
}

// The reverse of Parser::Number(): 0 is written as "*".
QString Number(int N) { return N ? QString::number(N) : QStringLiteral("*"); }

} // namespace

// An exact match returns at once; the part's and the element's entries are remembered until the
// end, so their order in the file does not matter. With entries "11 *" and "* *", part 11 state 3
// gets the first and part 12 state 1 the second. Looks are not merged: a state entry giving only
// fill hides the border of its part's entry. The pointer leads into Elements and is valid only
// until that vector changes.
const TStyleElementLook* TStyleFileData::Find(TThemedElement Element, int Part, int State) const {
    const TStyleElementLook *part = nullptr, *whole = nullptr;
    for (const TStyleElementEntry& e : Elements) {
        if (e.Element != Element) continue;
        if (e.Part == Part && e.State == State) return &e.Look;
        if (e.Part == Part && e.State == 0) part = &e.Look;
        else if (e.Part == 0) whole = &e.Look;
    }
    return part ? part : whole;
}

// Folder matters even for text that is already in memory, because the images it names are looked
// up there during parsing.
TStyleFileData ParseStyleText(const QByteArray& Text, const rtl::String& Source, const rtl::String& Folder) {
    return Parser(Source, Folder).Parse(Text);
}

TStyleFileData ReadStyleFile(const rtl::String& FileName) {
    // Opened by the name's bytes: a style in a folder whose name is not UTF-8 reads as any other.
    std::unique_ptr<rtl::TFileStream> f;
    try {
        f = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const rtl::Exception&) {
        throw EStyleFileError(QStringLiteral("%1: cannot be read").arg(FileName), 0);
    }
    const auto tooLarge = [&] { return EStyleFileError(QStringLiteral("%1: too large for a style file").arg(FileName), 0); };
    // Refuses a large file before reading it. The loop below counts again, since the size at
    // opening need not be what the reads deliver.
    if (f->OpenedSize() > MaxFileSize) throw tooLarge();
    QByteArray text;
    char buffer[1 << 16];
    // The size is tested before each read, so text grows past the limit by at most one buffer
    // before the loop stops.
    for (int64_t n; text.size() <= MaxFileSize && (n = f->Read(buffer, sizeof buffer)) > 0;) text.append(buffer, qsizetype(n));
    if (text.size() > MaxFileSize) throw tooLarge();
    // The folder is taken from the expanded name, so images are still found if the current folder
    // changes after loading.
    return ParseStyleText(text, FileName, rtl::ExtractFileDir(rtl::ExpandFileName(FileName)));
}

// Writes the statements that Parse() reads, the format line first because Parse() insists on it.
// Nothing is checked here: an empty Name, or an entry with no colour, image or size, gives text
// that Parse() refuses. Folder is not written, as it comes from where the file is read.
QByteArray StyleFileText(const TStyleFileData& D) {
    QString t = QStringLiteral("%1 1\nname %2\n").arg(QLatin1String(Magic), D.Name);
    if (!D.Author.isEmpty()) t += QStringLiteral("author %1\n").arg(D.Author);
    t += QStringLiteral("dark %1\n").arg(D.Dark ? u"yes" : u"no");
    for (const auto& [index, color] : D.SystemColors) {
        QString ident;
        // The map holds the bare index, so the system colour bits are put back before the name is
        // looked up.
        ColorToIdent(TColor(clSystemColor | index), ident);
        t += QStringLiteral("system %1 %2\n").arg(ident, Hex(color));
    }
    // The maps are sorted by key, so colours come out in enum order whatever their order in the
    // file that was read.
    for (const auto& [which, color] : D.StyleColors)
        t += QStringLiteral("color %1 %2\n").arg(StyleColorName(which), Hex(color));
    for (const auto& [which, color] : D.FontColors)
        t += QStringLiteral("font %1 %2\n").arg(StyleFontName(which), Hex(color));
    for (const TStyleElementEntry& e : D.Elements) {
        t += QStringLiteral("element %1 %2 %3").arg(ElementName(e.Element), Number(e.Part), Number(e.State));
        const std::pair<const char*, TColor> colors[] = {
            {"fill", e.Look.Fill}, {"border", e.Look.Border}, {"glyph", e.Look.Glyph}, {"text", e.Look.Text}};
        for (const auto& [key, color] : colors)
            if (color != clNone) t += QStringLiteral(" %1 %2").arg(QLatin1String(key), Hex(color));
        if (!e.Look.Image.isEmpty()) t += QStringLiteral(" image %1").arg(e.Look.Image);
        // Width stands for both, since Size() sets the two together and neither below 1.
        if (e.Look.Width > 0) t += QStringLiteral(" size %1x%2").arg(e.Look.Width).arg(e.Look.Height);
        t += u'\n';
    }
    return t.toUtf8();
}

// Turns an rtl::Exception into false, so a caller learns that writing failed but not why.
bool WriteStyleFile(const rtl::String& FileName, const TStyleFileData& Data) {
    try {
        rtl::ReplaceFileBytes(FileName, StyleFileText(Data));
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Used for the check in Parser::Image() as well, so the folder and name are joined by one rule.
rtl::String StyleImagePath(const rtl::String& Folder, const rtl::String& Name) {
    return Folder.isEmpty() ? Name : rtl::IncludeTrailingPathDelimiter(Folder) + Name;
}

// These three index their table directly, so the argument has to be a declared value of its enum.
rtl::String ElementName(TThemedElement Element) { return QLatin1String(ElementNames[Element]); }
rtl::String StyleColorName(TStyleColor Color) { return QLatin1String(StyleColorNames[Color]); }
rtl::String StyleFontName(TStyleFont Font) { return QLatin1String(StyleFontNames[Font]); }

} // namespace vcl
