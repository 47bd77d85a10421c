// components/HTMLText2.cpp
#include "components/HTMLText2.h"

#include "rtl/Files.h"
#include "rtl/SaveFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "win/shell32/shellapi.h"

#include <algorithm>
#include <unordered_map>

namespace components {

// ---- tokens ----

String TListToken::GetLinkText(int IEnd) const {
    // Walks back from the closing token at IEnd to the nearest link token, so the pieces are met
    // last first and are joined in reverse. Style tokens in between add nothing: a link around
    // "foo" and a bold "bar" gives the plain text of both.
    std::vector<const String*> parts;
    for (int i = IEnd - 1; i >= 0; --i) {
        const TToken* t = Item(i);
        if (t->Kind == ttLink) break;
        if (t->Kind == ttSpace || t->Kind == ttText) parts.push_back(&t->Text);
    }
    String result;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) result += **it;
    return result;
}

namespace {

void AddToken(TListToken& L, TTokenKind Kind, bool TagClose, const String& Text, int32_t Value) {
    auto token = std::make_unique<TToken>();
    token->Kind = Kind;
    token->TagClose = TagClose;
    token->Text = Text;
    token->Value = Value;
    L.Add(std::move(token));
}

String AsciiUpper(const String& S) {
    String result = S;
    // Only a to z are changed, so tag names compare the same in any locale.
    for (auto& c : result)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return result;
}

bool ReadByte(const String& S, int& Value) {
    // TryStrToInt also takes hexadecimal text after a "$", which ParseHexColor relies on.
    return rtl::TryStrToInt(S, Value) && Value >= 0 && Value <= 255;
}

bool IsDelimiter(QChar C) {
    return C == u' ' || C == u'<' || C == u'>' || C == u'/' || C == u'\\';
}

} // namespace

String ReplaceEntities(const String& S) {
    static const struct {
        const char16_t* Name;
        char16_t Char;
    } entities[] = {
        {u"&lt;", u'<'},          {u"&gt;", u'>'},          {u"&euro;", u'\u20AC'},   {u"&cent;", u'\u00A2'},
        {u"&pound;", u'\u00A3'},  {u"&yen;", u'\u00A5'},    {u"&amp;", u'&'},         {u"&copy;", u'\u00A9'},
        {u"&reg;", u'\u00AE'},    {u"&sect;", u'\u00A7'},   {u"&deg;", u'\u00B0'},    {u"&sup2;", u'\u00B2'},
        {u"&sup3;", u'\u00B3'},   {u"&Integral;", u'\u222B'}, {u"&micro;", u'\u00B5'}, {u"&para;", u'\u00B6'},
        {u"&middot;", u'\u00B7'}, {u"&plusmn;", u'\u00B1'}, {u"&times;", u'\u00D7'},  {u"&divide;", u'\u00F7'},
        {u"&Omega;", u'\u03A9'},  {u"&alpha;", u'\u03B1'},  {u"&beta;", u'\u03B2'},   {u"&gamma;", u'\u03B3'},
        {u"&Gamma;", u'\u0393'},  {u"&delta;", u'\u03B4'},  {u"&Delta;", u'\u0394'},  {u"&pi;", u'\u03C0'},
        {u"&Pi;", u'\u03A0'},     {u"&Sigma;", u'\u03A3'},  {u"&bull;", u'\u2022'},   {u"&ndash;", u'\u2013'},
        {u"&trade;", u'\u2122'},  {u"&SmallCircle;", u'\u2218'},
    };
    if (!S.contains(u'&')) return S;
    String result = S;
    // One pass per entity, in table order: what "&amp;" leaves behind meets the later entities.
    for (const auto& e : entities) result.replace(QString::fromUtf16(e.Name), QString(QChar(e.Char)));
    return result;
}

// Reads three or six hexadecimal digits, red first, and leaves Color alone on failure. "#F80" is
// doubled to FF8800, so the bytes are 255, 136 and 0, and red goes into the lowest byte.
bool ParseHexColor(const String& S, TColor& Color) {
    String text = S;
    text.remove(u' ');
    text.remove(u'#');
    if (text.size() == 3) {
        const QChar doubled[6] = {text[0], text[0], text[1], text[1], text[2], text[2]};
        text = String(doubled, 6);
    }
    if (text.size() != 6) return false;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        String pair = text.mid(2 * i, 2);
        if (!pair.startsWith(u'$')) pair.prepend(u'$');
        if (!ReadByte(pair, bytes[i])) return false;
    }
    Color = bytes[0] + bytes[1] * 256 + bytes[2] * 65536;
    return true;
}

// Takes three numbers with one separator between them, a comma or a space, with or without the
// "rgb( )" around them. A lone number is a gray: 128 gives 0x808080. A number outside 0..255 fails
// the parse.
bool ParseRgbColor(const String& S, TColor& Color) {
    String text = S;
    text.replace(u' ', u',');
    text.remove(QStringLiteral("rgb"), Qt::CaseInsensitive);
    text.remove(u'(');
    text.remove(u')');
    const auto first = text.indexOf(u',');
    if (first < 0) {
        int n = 0;
        if (!ReadByte(text, n)) return false;
        Color = n * 0x010101;
        return true;
    }
    const String rest = text.mid(first + 1);
    const auto second = rest.indexOf(u',');
    if (second < 0) return false;
    int r = 0, g = 0, b = 0;
    if (!ReadByte(text.left(first), r) || !ReadByte(rest.left(second), g) || !ReadByte(rest.mid(second + 1), b))
        return false;
    Color = r + g * 256 + b * 65536;
    return true;
}

// Tries the "#" form, then the rgb form, then whatever StringToColor knows. A form that fails to
// parse falls through to the next one. clNone is the answer for no colour, and ParseTag rejects a
// tag on it.
TColor ParseMarkupColor(const String& S) {
    TColor color = vcl::clNone;
    if (S.startsWith(u'#') && ParseHexColor(S, color)) return color;
    if ((S.startsWith(QStringLiteral("rgb"), Qt::CaseInsensitive) || S.contains(u',') || S.contains(u' ')) &&
        ParseRgbColor(S, color))
        return color;
    String text = S;
    // The zeros fill the top byte, so "$FF0000" is read as "$00FF0000".
    if (text.startsWith(u'$')) text.insert(1, QStringLiteral("00"));
    try {
        return vcl::StringToColor(text);
    } catch (const rtl::Exception&) {
        return vcl::clNone;
    }
}

// Turns the text between the angle brackets into one token. It returns false, with nothing added,
// for an unknown name or a parameter that does not fit; Tokenize then adds an invalid token, which
// PlaceText shows as a marker in the text.
bool ParseTag(const String& Content, TListToken& L) {
    String content = Content;
    bool close = false;
    if (content.startsWith(u'/')) {
        content.remove(0, 1);
        close = true;
    }
    // The split is at the first colon, so the parameter may hold more of them: "A:mailto:x" has
    // the target "mailto:x".
    const auto colon = content.indexOf(u':');
    const bool hasParam = colon >= 0;
    const String name = AsciiUpper(hasParam ? content.left(colon) : content);
    const String param = hasParam ? content.mid(colon + 1) : String();
    if (close && hasParam) return false;

    auto add = [&](TTokenKind Kind, const String& Text = {}, int32_t Value = 0) {
        AddToken(L, Kind, close, Text, Value);
        return true;
    };
    // A switch that takes no parameter; its closing form is accepted.
    auto plain = [&](TTokenKind Kind) { return hasParam ? false : add(Kind); };
    auto colour = [&](TTokenKind Kind) {
        // A closing colour tag carries no colour; it just takes the last one off its stack in the
        // layout.
        if (close) return add(Kind);
        const TColor c = ParseMarkupColor(param);
        return c == vcl::clNone ? false : add(Kind, {}, c);
    };
    auto positive = [&](TTokenKind Kind, int Max = INT32_MAX) {
        // Zero, negative and unreadable numbers make the tag invalid, and larger ones are cut to
        // Max.
        const int v = rtl::StrToIntDef(param, 0);
        return v > 0 ? add(Kind, {}, std::min(v, Max)) : false;
    };

    static const struct {
        const char* Name;
        TTokenKind Kind;
    } switches[] = {{"B", ttBold},       {"I", ttItalic},         {"U", ttUnderline},     {"S", ttStrike},
                    {"L", ttAlignLeft},  {"C", ttAlignCenter},    {"R", ttAlignRight}};
    for (const auto& s : switches)
        if (name == QLatin1String(s.Name)) return plain(s.Kind);

    if (name == u"BR") return close ? false : plain(ttBreak);
    if (name == u"FN") return close ? add(ttFontName) : (param.isEmpty() ? false : add(ttFontName, param));
    if (name == u"FS") return close ? add(ttFontSize) : positive(ttFontSize, MaxMarkupFontSize);
    if (name == u"FC") return colour(ttFontColor);
    if (name == u"BC") return colour(ttBackColor);
    if (name == u"A") return hasParam && param.isEmpty() ? false : add(ttLink, param);
    if (name == u"T" || name == u"TF") return close ? false : positive(name == u"T" ? ttTab : ttTabF);
    // A missing or unreadable length becomes 0, which the layout takes as a rule across the full
    // width.
    if (name == u"HR") return add(ttHorizontalLine, {}, rtl::StrToIntDef(param, 0));
    if (name == u"H1") return add(ttHeader1);
    if (name == u"H2") return add(ttHeader2);
    if (name == u"H3") return add(ttHeader3);
    if (name == u"LC" || name == u"BBC") {
        if (close) return false; // no colour given
        return colour(name == u"LC" ? ttLineColor : ttBodyBackgroundColor);
    }
    if (name == u"LI") return add(ttListItem, param);
    if (name == u"LI2") return add(ttListItem2, param);
    if (name == u"IMG") return hasParam && param.isEmpty() ? false : add(ttImage, param);
    if (name == u"SUB") return add(ttSubscript);
    if (name == u"SUP") return add(ttSuperscript);
    if (name == u"LN") {
        if (param.isEmpty()) return add(ttLine, {}, vcl::clBlack);
        const TColor c = ParseMarkupColor(param);
        return c == vcl::clNone ? false : add(ttLine, {}, c);
    }
    return false;
}

void Tokenize(const String& Text, TListToken& L) {
    String text = Text;
    // A line end counts as a break tag, so the loop below has one kind of break to deal with. It
    // is done first because it changes the length the loop runs to.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
    const qsizetype n = text.size();
    qsizetype nextGt = -1; // the first ">" at or after the last search start; only moves forward
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = text[pos];
        if (c == u'<') {
            // Searches again only once the loop has passed the last find. The value n means that
            // no bracket is left, which spares a scan to the end of the text for each further
            // opening bracket.
            if (nextGt != n && nextGt <= pos) {
                nextGt = text.indexOf(u'>', pos + 1);
                if (nextGt < 0) nextGt = n;
            }
            // An opening bracket that nothing closes becomes one invalid token, and the text after
            // it is still read as usual.
            if (nextGt == n) {
                AddToken(L, ttInvalid, false, {}, 0);
                pos += 1;
                continue;
            }
            if (!ParseTag(text.mid(pos + 1, nextGt - pos - 1), L)) AddToken(L, ttInvalid, false, {}, 0);
            pos = nextGt + 1;
        } else if (c == u'>') {
            AddToken(L, ttInvalid, false, {}, 0);
            pos += 1;
        } else if (c == u' ') {
            AddToken(L, ttSpace, false, QStringLiteral(" "), 0);
            pos += 1;
        } else if (c == u'/' || c == u'\\') {
            // Slashes are tokens of their own, so a long path can wrap at them.
            AddToken(L, ttText, false, String(c), 0);
            pos += 1;
        } else {
            qsizetype end = pos + 1;
            while (end < n && !IsDelimiter(text[end])) ++end;
            // Entities are resolved after the text has been cut into words, so an escaped bracket
            // turns into a visible character and cannot open a tag.
            AddToken(L, ttText, false, ReplaceEntities(text.mid(pos, end - pos)), 0);
            pos = end;
        }
    }
}

// ---- layout ----

THqHHeaderLayout::THqHHeaderLayout(int Size) : Font(std::make_unique<TFont>()) {
    Font->SetName(QStringLiteral("Arial"));
    Font->SetStyle({vcl::fsBold});
    Font->SetSize(Size);
}

THqHLayoutSettings::THqHLayoutSettings() : Font(std::make_unique<TFont>()) {}

namespace {

// Tag values (tab stops, line ends, font sizes) come from the text and may be anything an int holds.
// Positions are summed in 64 bits and kept within this bound, far beyond any window, so that a word's
// rectangle (a position plus a measured size) always fits an int.
constexpr int64_t LayoutLimit = int64_t(1) << 28;
int ClampCoord(int64_t V) { return int(std::clamp(V, -LayoutLimit, LayoutLimit)); }

// A style stack whose first element, the starting state, is never removed.
template <class T> class TListStack {
public:
    explicit TListStack(T First) : FItems{First} {}
    void AddOrDel(const TToken& Token, T Value) {
        if (Token.TagClose) {
            // A closing tag without an opening one is ignored, which keeps Top valid at all times.
            if (FItems.size() > 1) FItems.pop_back();
        } else {
            FItems.push_back(Value);
        }
    }
    T Top() const { return FItems.back(); }

private:
    std::vector<T> FItems;
};

// Turns the tokens into positioned words in two passes: LayoutTokens places them from the left and
// wraps lines, then AlignLines moves the centred and right-aligned ones. The constructor seeds the
// style stacks from the canvas's font, so the label's font must be assigned to the canvas before.
// Out must arrive with its lists empty and BitmapWidth set.
class TBuilder {
public:
    TBuilder(const THqHLayoutSettings& ALb, vcl::TCanvas* ACanvas, THqHLayout& AOut)
        : Lb(ALb), Canvas(ACanvas), Out(AOut), Font(ACanvas->Font()),
          FBold(Font->Style().Contains(vcl::fsBold)), FItalic(Font->Style().Contains(vcl::fsItalic)),
          FUnderline(Font->Style().Contains(vcl::fsUnderline)), FStrike(Font->Style().Contains(vcl::fsStrikeOut)),
          FName(Font->Name()), FSize(Font->Size()), FColor(Font->Color()), FBack(vcl::clNone),
          FAlign(taLeftJustify) {}

    void LayoutTokens();
    void AlignLines();

    const THqHLayoutSettings& Lb;
    vcl::TCanvas* Canvas;
    THqHLayout& Out;
    TListToken L;
    // The right bound of each closed group, a group being a stretch of words aligned together. A
    // word stores the list's size at its creation, which is the index of the bound that will be
    // pushed next.
    std::vector<int32_t> LGroupBound;
    int32_t CalcWidth = 0, CalcHeight = 0;

private:
    vcl::TSize Measure(const String& Text);
    void BreakLine();
    void AddWord(const TRect& R, const String& Text, bool Space, TColor ExtraColor, int32_t TagID);
    void AddMarker(const TToken& T, const TRect& R, int32_t TagID, TColor ExtraColor);
    void PlaceText(const TToken& T);
    void ApplyStyle();
    const THqHHeaderLayout* ActiveHeader() const;
    int ScriptSize() const;
    int SubscriptStep();
    int SuperscriptStep();

    // This is the canvas's own font. Tags change it in place and words take copies.
    TFont* Font;
    // One canvas per font met: switching the label canvas's font back and forth for every styled run
    // would realise a new font each time.
    std::unordered_map<QString, std::unique_ptr<vcl::TBitmap>> FMeasurers;
    // The canvas in use and the font it stands for, so that a run of words in one font skips the
    // map lookup.
    vcl::TBitmap* FMeasurer = nullptr;
    String FMeasuredName;
    int FMeasuredHeight = 0;
    vcl::TFontStyles FMeasuredStyle;
    TListStack<bool> FBold, FItalic, FUnderline, FStrike;
    TListStack<String> FName;
    TListStack<int> FSize;
    TListStack<TColor> FColor, FBack;
    TListStack<TAlignment> FAlign;

    // X and Y are where the next word goes, relative to the bitmap. A LineHeight of 0 means that
    // no text has been placed on the line yet.
    int X = 0, Y = 0, LineHeight = 0, WidestLine = 0, LineCount = 0;
    bool TabIndentOn = false;
    int TabIndent = 0;
    bool ListItem = false, ListItem2 = false;
    bool Header[3] = {false, false, false};
    bool Subscript = false, Superscript = false;
    int ScriptBase = -1; // the font size when the running sub- or superscript began
    bool InLink = false;
    int LinkIndex = -1;
    TAlignment Alignment = taLeftJustify;
    TColor Background = vcl::clNone;
    // The height of the last text placed, which gives an image marker its height.
    int LastHeight = 0;
};

void TBuilder::ApplyStyle() {
    // The style is built from the four stacks each time, so tags that overlap can be closed in any
    // order.
    vcl::TFontStyles style;
    if (FBold.Top()) style.Include(vcl::fsBold);
    if (FItalic.Top()) style.Include(vcl::fsItalic);
    if (FUnderline.Top()) style.Include(vcl::fsUnderline);
    if (FStrike.Top()) style.Include(vcl::fsStrikeOut);
    Font->SetStyle(style);
}

const THqHHeaderLayout* TBuilder::ActiveHeader() const {
    // With several headers open, the lowest level wins.
    if (Header[0]) return &Lb.TagH1Params;
    if (Header[1]) return &Lb.TagH2Params;
    if (Header[2]) return &Lb.TagH3Params;
    return nullptr;
}

void TBuilder::AddWord(const TRect& R, const String& Text, bool Space, TColor ExtraColor, int32_t TagID) {
    auto w = std::make_unique<THqHWord>();
    w->Rect = R;
    w->Text = Text;
    // The group is still open here; its bound is pushed by a later tab, rule, list item or line
    // break.
    w->Group = static_cast<int32_t>(LGroupBound.size());
    w->Align = Alignment;
    w->Font = std::make_unique<TFont>();
    // A copy, because Font goes on changing with the tags that follow.
    w->Font->Assign(Font);
    w->BColor = Background;
    w->Link = InLink;
    w->LinkID = LinkIndex;
    w->Space = Space;
    w->ExtraColor = ExtraColor;
    w->TagID = TagID;
    Out.LWords.push_back(std::move(w));
}

// Markers stand in the word list among the text, so DrawContent meets them in text order and tells
// them apart by TagID.
void TBuilder::AddMarker(const TToken& T, const TRect& R, int32_t TagID, TColor ExtraColor) {
    AddWord(R, T.Text, false, ExtraColor, TagID);
}

vcl::TSize TBuilder::Measure(const String& Text) {
    const TFont& f = *Font;
    // Colour is left out of the comparison since it does not change the size of text.
    if (!FMeasurer || f.Name() != FMeasuredName || f.Height() != FMeasuredHeight || f.Style() != FMeasuredStyle) {
        FMeasuredName = f.Name();
        FMeasuredHeight = f.Height();
        FMeasuredStyle = f.Style();
        int styleBits = 0;
        for (auto s : {vcl::fsBold, vcl::fsItalic, vcl::fsUnderline, vcl::fsStrikeOut})
            styleBits = styleBits * 2 + int(FMeasuredStyle.Contains(s));
        // The key joins name, height and style bits; bold counts 8, italic 4, underline 2 and
        // strike-out 1.
        auto& measurer = FMeasurers[FMeasuredName + u'|' + QString::number(FMeasuredHeight) + u'|' + QString::number(styleBits)];
        if (!measurer) {
            measurer = std::make_unique<vcl::TBitmap>();
            measurer->SetSize(1, 1);
            measurer->Canvas()->Font()->Assign(Font);
        }
        FMeasurer = measurer.get();
    }
    return FMeasurer->Canvas()->TextExtent(Text);
}

void TBuilder::BreakLine() {
    // A line without text gets the height of a space in the current font, so that two breaks in a
    // row leave a visible gap.
    if (LineHeight == 0) LineHeight = ClampCoord(Measure(QStringLiteral(" ")).cy);
    Y = ClampCoord(int64_t(Y) + LineHeight + Lb.ExtraLineSpacing);
    LineHeight = 0;
    // X still holds the end of the finished line here, so the width must be taken before X is
    // reset.
    WidestLine = std::max(WidestLine, X);
    X = 0;
    // The new line starts at the tab indent or the list margin when one is in force. If several
    // are, the second-level list goes before the first-level one, and that before the tab.
    if (TabIndentOn) X = TabIndent;
    if (ListItem) X = Lb.TagLIMargin;
    if (ListItem2) X = Lb.TagLI2Margin;
    // The bound is the full bitmap width, and pushing it closes the group: words added from now on
    // belong to the next one.
    LGroupBound.push_back(Out.BitmapWidth);
    ++LineCount;
}

// The size the offset and reduction tables are read with: the header's while one is active.
int TBuilder::ScriptSize() const {
    // Just the tables are read with the header's size; the reduction itself is taken from
    // ScriptBase.
    if (const auto* h = ActiveHeader()) return h->Font->Size();
    return ScriptBase;
}

int TBuilder::SubscriptStep() {
    const int s = ScriptSize();
    int offset = 0;
    if (s >= 1 && s <= 8) offset = -2;
    else if (s == 9) offset = -1;
    else if (s == 11 || s == 12) offset = 1;
    else if (s == 13 || s == 14) offset = -1;
    else if (s >= 15 && s <= 17) offset = 1;
    else if (s == 20) offset = -1;
    else if (s == 21 || s == 22) offset = -3;
    offset += Lb.TagSUBParams.PosYDelta;
    int d = 9;
    if (s >= 1 && s <= 8) d = 1;
    else if (s >= 9 && s <= 11) d = 2;
    else if (s >= 12 && s <= 14) d = 3;
    else if (s >= 15 && s <= 18) d = 4;
    else if (s >= 19 && s <= 22) d = 5;
    else if (s >= 23 && s <= 29) d = 7;
    // At size 12 the table gives a step of 1 and a reduction of 3, so with no deltas the font
    // becomes 9. It has to be set before the measuring below, which wants half the height of the
    // small font.
    Font->SetSize(ScriptBase - d + Lb.TagSUBParams.FontSizeDelta);
    return offset + Measure(QStringLiteral("1")).cy / 2;
}

int TBuilder::SuperscriptStep() {
    const int s = ScriptSize();
    int offset;
    if (s >= 1 && s <= 8) offset = -2;
    else if (s == 9) offset = -3;
    else if (s == 10) offset = -5;
    else offset = 1 - s / 2;
    // The size is looked up in ranges again, but above 10 the offset follows a formula: size 12
    // gives -5, and the reduction of 4 leaves a font of 8.
    offset += Lb.TagSUPParams.PosYDelta;
    int d;
    if (s >= 1 && s <= 8) d = 1;
    else if (s == 9) d = 2;
    else if (s <= 11 && s >= 10) d = 3;
    else if (s <= 13 && s >= 12) d = 4;
    else if (s <= 15 && s >= 14) d = 5;
    else if (s <= 17 && s >= 16) d = 6;
    else d = s / 2 - 4;
    Font->SetSize(ScriptBase - d + Lb.TagSUPParams.FontSizeDelta);
    // The result is added to the bottom of the word. With a digit 14 high and an offset of -5 it
    // is -7 + 5, so the bottom moves up by 2.
    return -(Measure(QStringLiteral("1")).cy / 2) - offset;
}

void TBuilder::PlaceText(const TToken& T) {
    int offset = 0;
    if (Subscript || Superscript) {
        // The size is remembered at the first word of the run. Without it, each further word would
        // be reduced from the already reduced font and shrink again.
        if (ScriptBase < 0) ScriptBase = Font->Size();
        offset = Subscript ? SubscriptStep() : SuperscriptStep();
    }
    const String text = T.Kind == ttInvalid ? QStringLiteral("<?>") : T.Kind == ttSpace ? QStringLiteral(" ") : T.Text;
    const vcl::TSize size = Measure(text);
    const int w = ClampCoord(int64_t(size.cx) + Lb.ExtraWordSpacing), h = ClampCoord(size.cy);
    LastHeight = h;
    const int64_t right = int64_t(X) + w;
    // With automatic width only MaxWidth wraps lines, and a MaxWidth of 0 means that no line
    // wraps. Otherwise the width of the bitmap is the limit.
    const bool overflow = Lb.AutoWidth ? (Lb.MaxWidth > 0 && right > Lb.MaxWidth) : right > Out.BitmapWidth;
    if (overflow) {
        // The space before the wrapped word is taken back, so it adds neither to the line's width
        // nor to the sum used for alignment.
        if (!Out.LWords.empty() && Out.LWords.back()->Space) {
            X -= Out.LWords.back()->Rect.Width();
            Out.LWords.pop_back();
        }
        BreakLine();
        // A space that does not fit is replaced by the line break itself, so the new line does not
        // begin with it. Any other token goes on to the new line whole: words are not split, and
        // one wider than the line sticks out.
        if (T.Kind == ttSpace) return;
    }
    LineHeight = std::max(LineHeight, h);
    // The script offset moves only the bottom edge. DrawContent aligns text to the bottom of its
    // rectangle, which is how the word goes up or down while Top stays on the line.
    AddWord(TRect(X, Y, ClampCoord(int64_t(X) + w), ClampCoord(int64_t(Y) + h + offset)), text, T.Kind == ttSpace,
            vcl::clNone, tagText);
    X = ClampCoord(int64_t(X) + w);
}

void TBuilder::LayoutTokens() {
    for (int index = 0; index < L.Count(); ++index) {
        const TToken& t = *L.Item(index);
        switch (t.Kind) {
        case ttBold: FBold.AddOrDel(t, true); ApplyStyle(); break;
        case ttItalic: FItalic.AddOrDel(t, true); ApplyStyle(); break;
        case ttUnderline: FUnderline.AddOrDel(t, true); ApplyStyle(); break;
        case ttStrike: FStrike.AddOrDel(t, true); ApplyStyle(); break;
        // Each attribute has its own stack, and the top of it is applied after a push as well as a
        // pop. A closing tag thus returns to the surrounding value.
        case ttFontName: FName.AddOrDel(t, t.Text); Font->SetName(FName.Top()); break;
        case ttFontSize: FSize.AddOrDel(t, t.Value); Font->SetSize(FSize.Top()); break;
        case ttFontColor: FColor.AddOrDel(t, t.Value); Font->SetColor(FColor.Top()); break;
        case ttBackColor: FBack.AddOrDel(t, t.Value); Background = FBack.Top(); break;
        case ttAlignLeft:
        case ttAlignCenter:
        case ttAlignRight:
            FAlign.AddOrDel(t, t.Kind == ttAlignLeft ? taLeftJustify : t.Kind == ttAlignCenter ? taCenter : taRightJustify);
            Alignment = FAlign.Top();
            break;
        case ttTab:
        case ttTabF:
            // A tab sets an absolute position, even one to the left of the current X. The TF form
            // also keeps it as the indent of wrapped lines, until a break tag ends it.
            X = ClampCoord(t.Value);
            TabIndentOn = t.Kind == ttTabF;
            TabIndent = X;
            // The tab stop is the bound of the words before it, so right-aligned text ends at the
            // stop and not at the edge of the label.
            LGroupBound.push_back(X);
            break;
        case ttBreak:
            // The flags must be cleared before the call, because BreakLine reads them to place the
            // next line. A wrap inside PlaceText leaves them set, which keeps the following lines
            // of an item indented.
            TabIndentOn = ListItem = ListItem2 = false;
            BreakLine();
            break;
        case ttLink:
            if (!t.TagClose) {
                // The text between the tags is filled in when the link closes; a link left open
                // keeps an empty Text but still gets its LinkID and target.
                Out.LLinkData.push_back(std::make_unique<THqHLinkData>(THqHLinkData{t.Text, {}}));
                InLink = true;
                LinkIndex = static_cast<int>(Out.LLinkData.size()) - 1;
            } else {
                if (LinkIndex != -1) Out.LLinkData[static_cast<size_t>(LinkIndex)]->Text = L.GetLinkText(index);
                InLink = false;
                LinkIndex = -1;
            }
            break;
        case ttHorizontalLine: {
            int64_t end = Out.BitmapWidth;
            // A positive length is the right end of the rule, and a negative one counts back from
            // the right edge: -20 in a bitmap 200 wide ends at 180. Left minus right margin is
            // then added when margins are on.
            if (t.Value != 0) {
                end = t.Value;
                if (t.Value < 0) end += Out.BitmapWidth;
                if (Lb.InternalMargins.Enabled) end += int64_t(Lb.InternalMargins.Left) - Lb.InternalMargins.Right;
            }
            const int start = TabIndentOn ? TabIndent : X;
            // The marker takes one line's height for centring the rule, but X and Y stay where
            // they are: text below the rule needs a break tag.
            AddMarker(t, TRect(start, Y, ClampCoord(end), ClampCoord(int64_t(Y) + Measure(QStringLiteral("1")).cy)),
                      tagHorizontalLine, 0);
            LGroupBound.push_back(Out.BitmapWidth);
            ++LineCount;
            break;
        }
        case ttHeader1:
        case ttHeader2:
        case ttHeader3: {
            // The subtraction needs the three header kinds to stay next to each other in the token
            // enumeration.
            const int h = t.Kind - ttHeader1;
            const THqHHeaderLayout& params = h == 0 ? Lb.TagH1Params : h == 1 ? Lb.TagH2Params : Lb.TagH3Params;
            Header[h] = !t.TagClose;
            if (!t.TagClose) {
                // The header's font replaces name, size, colour and style together, without
                // touching the stacks.
                Font->Assign(params.Font.get());
                Alignment = params.Alignment;
                if (!params.Transparent) Background = params.BackgroundColor;
            } else {
                // Closing goes back to the tops of the stacks, so style tags met inside the header
                // and still open take effect now.
                Font->SetColor(FColor.Top());
                Font->SetSize(FSize.Top());
                Font->SetName(FName.Top());
                Background = FBack.Top();
                Alignment = FAlign.Top();
                ApplyStyle();
            }
            break;
        }
        case ttLineColor:
            AddMarker(t, TRect(X, Y, 0, ClampCoord(int64_t(Y) + Measure(QStringLiteral("1")).cy)), tagLineColor,
                      t.Value);
            break;
        case ttListItem:
        case ttListItem2: {
            const bool first = t.Kind == ttListItem;
            // The item's text starts at the margin, and DrawContent puts the bullet to the left of
            // it. The flag set below makes wrapped lines return to the same margin.
            X = first ? Lb.TagLIMargin : Lb.TagLI2Margin;
            const vcl::TSize size = Measure(t.Text);
            AddMarker(t, TRect(X, Y, ClampCoord(int64_t(X) + size.cx), ClampCoord(int64_t(Y) + size.cy)),
                      first ? tagListItem : tagListItem2, 0);
            (first ? ListItem : ListItem2) = true;
            LGroupBound.push_back(X);
            break;
        }
        // The picture is not loaded during layout, so its size is unknown here and X does not
        // move: the text has to leave room for it.
        case ttImage: AddMarker(t, TRect(X, Y, 0, ClampCoord(int64_t(Y) + LastHeight)), tagImage, 0); break;
        case ttBodyBackgroundColor: AddMarker(t, TRect(X, Y, 0, 0), tagBodyBackground, t.Value); break;
        case ttLine: AddMarker(t, TRect(X, Y, 0, 0), tagLine, t.Value); break;
        case ttSubscript:
        case ttSuperscript:
            (t.Kind == ttSubscript ? Subscript : Superscript) = !t.TagClose;
            // Closing restores the full size from the header or the size stack. Resetting
            // ScriptBase lets the next run remember its own size.
            if (t.TagClose) {
                if (const auto* h = ActiveHeader())
                    Font->Assign(h->Font.get());
                else
                    Font->SetSize(FSize.Top());
                ScriptBase = -1;
            }
            break;
        case ttInvalid:
        case ttSpace:
        case ttText: PlaceText(t); break;
        }
    }
    // The last line has no break of its own. This one adds its height to Y, counts it and closes
    // its group, without which AlignLines would have no bound for its words.
    if (!Out.LWords.empty()) BreakLine();
    CalcWidth = WidestLine;
    if (Lb.InternalMargins.Enabled) CalcWidth += Lb.InternalMargins.Left + Lb.InternalMargins.Right;
    CalcHeight = Y;
    Out.Lines = LineCount;
}

void TBuilder::AlignLines() {
    // One more than the bounds, since a word added after the last bound carries an index equal to
    // their number.
    const size_t groups = LGroupBound.size() + 1;
    std::vector<int64_t> contentEnd(groups, 0);
    std::vector<bool> started(groups, false);
    // The first pass finds where each group's content ends: the left edge of its first word plus
    // the widths of its words. The second pass needs the complete sum, so the loops cannot be
    // merged.
    for (const auto& w : Out.LWords) {
        const auto g = static_cast<size_t>(w->Group);
        if (!started[g]) {
            contentEnd[g] = w->Rect.Left;
            started[g] = true;
        }
        contentEnd[g] += w->Rect.Right - w->Rect.Left;
    }
    for (const auto& w : Out.LWords) {
        if (w->Align == taLeftJustify) continue;
        const auto g = static_cast<size_t>(w->Group);
        if (g >= LGroupBound.size()) continue; // a group nothing closed has no bound to align to
        // Markers count with their (possibly negative) extent, so the sum may leave the int range.
        int64_t shift = LGroupBound[g] - contentEnd[g];
        // With a bound of 200 and content ending at 120 the shift is 80 for right-aligned words
        // and 40 for centred ones.
        if (w->Align == taCenter) shift /= 2;
        w->Rect.Left = ClampCoord(w->Rect.Left + shift);
        w->Rect.Right = ClampCoord(w->Rect.Right + shift);
    }
}

} // namespace

// Lays the text out afresh into Out; no words or links of the previous layout survive, so pointers
// into it are invalid afterwards. The margins come off the width first: 150 with 5 on both sides
// leaves 140 for the text.
void RebuildLayout(const THqHLayoutSettings& Lb, vcl::TCanvas* Canvas, THqHLayout& Out) {
    Out.LWords.clear();
    Out.LLinkData.clear();
    Out.BitmapWidth = Lb.Width;
    if (Lb.InternalMargins.Enabled) Out.BitmapWidth -= Lb.InternalMargins.Left + Lb.InternalMargins.Right;
    // This must come before the builder is made, because its constructor reads the starting style
    // from the canvas.
    Canvas->Font()->Assign(Lb.Font.get());
    TBuilder builder(Lb, Canvas, Out);
    Tokenize(Lb.Text, builder.L);
    builder.LayoutTokens();
    builder.AlignLines();
    Out.TextWidth = builder.CalcWidth;
    Out.TextHeight = builder.CalcHeight;
}

} // namespace components

namespace components {

// ---- the label's settings objects ----

THqHStyleLinkProp::THqHStyleLinkProp(THqHTMLText2* Owner, THqHKindStyleLinkProp Kind)
    : FOwner(Owner), FKind(Kind), FFontColor(Kind == tslpNormal ? vcl::clBlue : vcl::clRed) {}

void THqHStyleLinkProp::Assign(rtl::TPersistent* Source) {
    auto* style = dynamic_cast<THqHStyleLinkProp*>(Source);
    if (!style) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly and not through the setters, so the label is rebuilt once.
    // Owner and kind stay those of this object.
    FFontColor = style->FFontColor;
    FBackColor = style->FBackColor;
    FUnderline = style->FUnderline;
    Changed();
}

void THqHStyleLinkProp::Changed() {
    if (FOwner) FOwner->RebuildAndInvalidate();
}

void THqHStyleLinkProp::SetFontColor(TColor Value) {
    if (FFontColor == Value) return;
    FFontColor = Value;
    Changed();
}

void THqHStyleLinkProp::SetBackColor(TColor Value) {
    if (FBackColor == Value) return;
    FBackColor = Value;
    Changed();
}

void THqHStyleLinkProp::SetUnderline(bool Value) {
    if (FUnderline == Value) return;
    FUnderline = Value;
    Changed();
}

bool THqHStyleLinkProp::IsStored() const {
    // The default font colour depends on the kind, blue for normal and red for hover, so both
    // cases are needed to tell whether something was changed.
    return FFontColor != (FKind == tslpNormal ? vcl::clBlue : vcl::clRed) || FUnderline || FBackColor != vcl::clNone;
}

void THqHStyleLinkProp::ApplyTo(vcl::TCanvas* Canvas) const {
    // clNone means that the word keeps its own colour. Underline can be added here but not taken
    // away from a word that has it.
    if (FFontColor != vcl::clNone) Canvas->Font()->SetColor(FFontColor);
    if (FBackColor != vcl::clNone) {
        Canvas->Brush()->SetStyle(vcl::bsSolid);
        Canvas->Brush()->SetColor(FBackColor);
    }
    if (FUnderline) Canvas->Font()->SetStyle(Canvas->Font()->Style() + vcl::TFontStyles{vcl::fsUnderline});
}

rtl::TPersistent* THqHStyleLinkProp::GetOwner() const { return FOwner; }

THqHTagHeaderParams::THqHTagHeaderParams() : FFont(std::make_unique<TFont>()) {
    FFont->SetStyle({vcl::fsBold});
    // The handler is attached after the style is set, so building the object reports no change.
    FFont->OnChange = rtl::TNotifyEvent(this, &THqHTagHeaderParams::FontChanged);
}

THqHTagHeaderParams::THqHTagHeaderParams(int Size) : THqHTagHeaderParams() {
    // The delegated constructor has already attached the handler; it is taken off while the
    // defaults are set.
    FFont->OnChange = nullptr;
    FFont->SetName(QStringLiteral("Arial"));
    FFont->SetSize(Size);
    FFont->OnChange = rtl::TNotifyEvent(this, &THqHTagHeaderParams::FontChanged);
}

THqHTagHeaderParams::~THqHTagHeaderParams() { FFont->OnChange = nullptr; }

void THqHTagHeaderParams::CopyTo(THqHHeaderLayout& Layout) const {
    // The contents of the font are copied, so the layout works on its own font object.
    Layout.Font->Assign(FFont.get());
    Layout.BackgroundColor = FBackgroundColor;
    Layout.Alignment = FAlignment;
    Layout.Transparent = FTransparent;
}

void THqHTagLIParams::SetCustomString(const String& Value) {
    if (FCustomString == Value) return;
    FCustomString = Value;
    // The string shows just with the custom bullet type, so other types need no rebuild.
    if (FBulletType == btCustomString) Changed();
}

String THqHTagLIParams::GetBulletText() const {
    switch (FBulletType) {
    case btLongDash: return QString(QChar(0x2013));
    case btDash: return QStringLiteral("-");
    case btBullet: return QString(QChar(0x2022));
    case btCircle: return QString(QChar(0x2218));
    case btCustomString: return FCustomString;
    }
    return String();
}

THqHBorder::THqHBorder() : FPen(std::make_unique<vcl::TPen>()) {
    // The pen reports its own changes, so editing it directly reaches the label as well as going
    // through a setter.
    FPen->OnChange = rtl::TNotifyEvent(this, &THqHBorder::PenChanged);
}

THqHBorder::~THqHBorder() { FPen->OnChange = nullptr; }

// ---- the label ----

THqHTMLText2::THqHTMLText2(rtl::TComponent* AOwner)
    : vcl::TGraphicControl(AOwner), FAbout(QStringLiteral("Mark-up text label 2.0")),
      FStyleLinkNormal(std::make_unique<THqHStyleLinkProp>(this, tslpNormal)),
      FStyleLinkHover(std::make_unique<THqHStyleLinkProp>(this, tslpHover)),
      FTagHRParams(std::make_unique<THqHTagHRParams>()), FTagH1Params(std::make_unique<THqHTagH1Params>()),
      FTagH2Params(std::make_unique<THqHTagH2Params>()), FTagH3Params(std::make_unique<THqHTagH3Params>()),
      FInternalMargins(std::make_unique<THqHInternalMargins>()), FTagLIParams(std::make_unique<THqHTagLI1Params>()),
      FTagLI2Params(std::make_unique<THqHTagLI2Params>()), FBorder(std::make_unique<THqHBorder>()),
      FTagSUBParams(std::make_unique<THqHTagSubParams>()), FTagSUPParams(std::make_unique<THqHTagSupParams>()) {
    // DrawContent fills the whole client area, so nothing behind the label needs painting first.
    SetControlStyle(ControlStyle() + vcl::TControlStyle{vcl::csOpaque});
    SetBounds(Left(), Top(), 150, 60);
    const rtl::TNotifyEvent changed(this, &THqHTMLText2::ParamsChanged);
    // One handler serves the ten parameter objects, and a change in one of them reaches the label
    // through it.
    for (THqHParams* p : Params())
        p->OnChange = changed;
    // One pixel is enough: this bitmap just provides a canvas to measure on, before the label has
    // a parent to draw in.
    FMeasure.SetSize(1, 1);
    DefaultCursor = Cursor();
}

THqHTMLText2::~THqHTMLText2() {
    // The sub-objects die after this body: none may call back into a half-destroyed label.
    for (THqHParams* p : Params())
        p->OnChange = nullptr;
    // The collection would otherwise go on holding a pointer to the destroyed label.
    if (FPngCollection) FPngCollection->RemoveFreeNotification(this);
}

// The constructor and the destructor connect and disconnect the handlers through this list. A new
// parameter object must be added here, and the array size raised, or its changes go unnoticed.
std::array<THqHParams*, 10> THqHTMLText2::Params() const {
    return {FTagHRParams.get(),  FTagH1Params.get(),  FTagH2Params.get(), FTagH3Params.get(),  FInternalMargins.get(),
            FTagLIParams.get(), FTagLI2Params.get(), FBorder.get(),       FTagSUBParams.get(), FTagSUPParams.get()};
}

template <class T> void THqHTMLText2::ChangeAndRebuild(T& Field, T Value, bool Repaint) {
    // Setting the same value is free; otherwise the layout is rebuilt, and the repaint is asked
    // for when Repaint is set.
    if (Field == Value) return;
    Field = Value;
    if (Repaint)
        RebuildAndInvalidate();
    else
        RebuildLayout();
}

void THqHTMLText2::SetText(const String& Value) { ChangeAndRebuild(FText, Value, true); }

void THqHTMLText2::SetAutoWidth(bool Value) {
    if (FAutoWidth == Value) return;
    FAutoWidth = Value;
    // Switching the option off leaves the label at its present size, so there is nothing to lay
    // out again.
    if (Value) RebuildLayout();
}

void THqHTMLText2::SetAutoHeight(bool Value) {
    if (FAutoHeight == Value) return;
    FAutoHeight = Value;
    if (Value) RebuildLayout();
}

void THqHTMLText2::SetMaxWidth(int32_t Value) { ChangeAndRebuild(FMaxWidth, Value, false); }

void THqHTMLText2::SetVerticalAlignment(THqHVerticalAlignment Value) { ChangeAndRebuild(FVerticalAlignment, Value, true); }

void THqHTMLText2::SetExtraLineSpacing(int8_t Value) {
    // The value is clamped to -5..10 before the comparison, so setting 20 twice rebuilds at most
    // once.
    ChangeAndRebuild(FExtraLineSpacing, static_cast<int8_t>(std::clamp<int>(Value, -5, 10)), true);
}

void THqHTMLText2::SetExtraWordSpacing(uint8_t Value) {
    ChangeAndRebuild(FExtraWordSpacing, static_cast<uint8_t>(std::min<int>(Value, 5)), true);
}

void THqHTMLText2::SetPngCollection(THqPngCollection* Value) {
    if (FPngCollection == Value) return;
    // The notification has to move along with the pointer: off the old collection, then onto the
    // new one, so that Notification can clear the pointer when the collection goes.
    if (FPngCollection) FPngCollection->RemoveFreeNotification(this);
    FPngCollection = Value;
    if (Value) Value->FreeNotification(this);
}

void THqHTMLText2::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    vcl::TGraphicControl::Notification(AComponent, Operation);
    // The collection is being destroyed; keeping the pointer would make the next paint of an image
    // use freed memory.
    if (Operation == rtl::opRemove && AComponent == FPngCollection) FPngCollection = nullptr;
}

THqHLinkData* THqHTMLText2::GetLinkData(int LinkID) const {
    // A LinkID kept from before a rebuild may be past the end of the new list, so callers must be
    // ready for nullptr.
    if (LinkID < 0 || LinkID >= LinkCount()) return nullptr;
    return FLayout.LLinkData[static_cast<size_t>(LinkID)].get();
}

vcl::TPngImage* THqHTMLText2::GetPngImage(int Index) const {
    return FPngCollection ? FPngCollection->GetPngImage(Index) : nullptr;
}

std::unique_ptr<vcl::TPngImage> THqHTMLText2::GetPngImageFromFile(const String& FileName) {
    // A missing file and one that is not a readable PNG both give nullptr, and DrawContent then
    // leaves the image out.
    if (!rtl::RegularFileExists(FileName)) return nullptr;
    auto png = std::make_unique<vcl::TPngImage>();
    try {
        png->LoadFromFile(FileName);
    } catch (const std::exception&) {
        return nullptr;
    }
    return png;
}

void THqHTMLText2::SaveToFile(const String& FileName) const { rtl::ReplaceFileBytes(FileName, FText.toUtf8()); }

void THqHTMLText2::LoadFromFile(const String& FileName) {
    rtl::TMemoryStream file;
    file.LoadFromFile(FileName);
    SetText(QString::fromUtf8(static_cast<const char*>(file.Memory()), qsizetype(file.Size())));
}

void THqHTMLText2::SaveToBitmap(vcl::TBitmap* Bitmap) {
    if (!Bitmap) return;
    // The bitmap takes the label's size, because DrawContent fills and draws in the label's own
    // coordinates.
    Bitmap->SetSize(Width(), Height());
    DrawContent(Bitmap->Canvas());
}

void THqHTMLText2::SaveToBitmapFile(const String& FileName) {
    vcl::TBitmap bitmap;
    SaveToBitmap(&bitmap);
    bitmap.SaveToFile(FileName);
}

int THqHTMLText2::AddPngImage(vcl::TPngImage* Image) {
    return FPngCollection ? FPngCollection->AddPngImage(Image) : -1;
}

int THqHTMLText2::AddPngImageFromFile(const String& FileName) {
    return FPngCollection ? FPngCollection->AddPngImageFromFile(FileName) : -1;
}

void THqHTMLText2::RebuildLayout() {
    // While the form loads, properties arrive one at a time; Loaded does a single rebuild at the
    // end.
    if (ComponentState().Contains(rtl::csLoading) || FRebuilding) return;
    // Setting the size below resizes, which would rebuild again in the middle of this rebuild.
    FRebuilding = true;
    // The layout gets copies of the settings, so it runs without access to the label or its
    // parameter objects.
    THqHLayoutSettings lb;
    lb.Text = FText;
    lb.Font->Assign(Font());
    lb.Width = Width();
    lb.AutoWidth = FAutoWidth;
    lb.MaxWidth = FMaxWidth;
    lb.InternalMargins.Enabled = FInternalMargins->Enabled();
    lb.InternalMargins.Left = FInternalMargins->Left();
    lb.InternalMargins.Right = FInternalMargins->Right();
    lb.ExtraLineSpacing = FExtraLineSpacing;
    lb.ExtraWordSpacing = FExtraWordSpacing;
    FTagH1Params->CopyTo(lb.TagH1Params);
    FTagH2Params->CopyTo(lb.TagH2Params);
    FTagH3Params->CopyTo(lb.TagH3Params);
    lb.TagLIMargin = FTagLIParams->Margin();
    lb.TagLI2Margin = FTagLI2Params->Margin();
    lb.TagSUBParams = THqHTagSubSupParams{FTagSUBParams->PosYDelta(), FTagSUBParams->FontSizeDelta()};
    lb.TagSUPParams = THqHTagSubSupParams{FTagSUPParams->PosYDelta(), FTagSUPParams->FontSizeDelta()};
    // The words are new objects here, so their Hover flags start afresh until the next mouse move.
    components::RebuildLayout(lb, FMeasure.Canvas(), FLayout);
    FLines = FLayout.Lines;
    FTextWidth = FLayout.TextWidth;
    FTextHeight = FLayout.TextHeight;
    // The size follows the finished layout, and FRebuilding is still set so that the resize does
    // not start another one.
    if (FAutoWidth) SetWidth(FTextWidth);
    if (FAutoHeight) SetHeight(FTextHeight);
    FRebuilding = false;
}

void THqHTMLText2::RebuildAndInvalidate() {
    RebuildLayout();
    Invalidate();
}

void THqHTMLText2::Loaded() {
    vcl::TGraphicControl::Loaded();
    RebuildLayout();
}

void THqHTMLText2::Resize() {
    // A change of width moves the wrapping, so the text is laid out again. Without a parent there
    // is no need yet.
    if (Parent()) RebuildLayout();
    vcl::TGraphicControl::Resize();
}

void THqHTMLText2::Paint() { DrawContent(); }

// Paints the words on a bitmap of the layout's width and the label's height, then copies it in one
// step, which avoids flicker. Target replaces the label's own canvas when saving to a bitmap.
void THqHTMLText2::DrawContent(vcl::TCanvas* Target) {
    const int width = FLayout.BitmapWidth, height = Height();
    vcl::TBitmap bmp;
    // Margins wider than the label make the layout width negative, and a bitmap cannot have that
    // size.
    bmp.SetSize(std::max(width, 0), std::max(height, 0));
    vcl::TCanvas* c = bmp.Canvas();
    c->Brush()->SetStyle(vcl::bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(TRect(0, 0, width, height));
    // A dotted frame marks the label in the form designer when it has no border of its own.
    if (ComponentState().Contains(rtl::csDesigning) && !FBorder->Visible()) {
        c->Pen()->SetColor(vcl::clBtnShadow);
        c->Pen()->SetStyle(vcl::psDot);
        c->Brush()->SetStyle(vcl::bsClear);
        c->Rectangle(TRect(0, 0, width, height));
    }
    // Words are painted in text order, so a band or background marker covers what came before it
    // and lies behind what follows.
    for (const auto& w : FLayout.LWords) {
        const TRect& r = w->Rect;
        c->Font()->Assign(w->Font.get());
        if (w->BColor == vcl::clNone)
            c->Brush()->SetStyle(vcl::bsClear);
        else {
            c->Brush()->SetStyle(vcl::bsSolid);
            c->Brush()->SetColor(w->BColor);
        }
        // Text words carry clNone here, so this is true just for markers that were given a colour.
        const bool banded = w->ExtraColor != vcl::clNone;
        if (w->TagID == tagLineColor && banded) {
            c->Brush()->SetStyle(vcl::bsSolid);
            c->Brush()->SetColor(w->ExtraColor);
            c->FillRect(TRect(r.Left, r.Top, r.Left + width, r.Bottom));
        } else if (w->TagID == tagLine && banded) {
            c->Pen()->SetStyle(vcl::psSolid);
            c->Pen()->SetWidth(1);
            c->Pen()->SetColor(w->ExtraColor);
            c->MoveTo(r.Left, r.Top);
            c->LineTo(r.Left + width, r.Top);
        } else if (w->TagID == tagBodyBackground && banded) {
            c->Brush()->SetStyle(vcl::bsSolid);
            c->Brush()->SetColor(w->ExtraColor);
            // The background reaches from the marker's line down past the bottom, so the lines
            // above keep theirs.
            c->FillRect(TRect(0, r.Top, width, r.Top + height));
        } else if (w->TagID == tagImage) {
            // The reference is a collection index or a file path; paths keep their "/" here.
            std::unique_ptr<vcl::TPngImage> fromFile;
            vcl::TPngImage* png = nullptr;
            int index = 0;
            if (rtl::TryStrToInt(w->Text, index))
                png = GetPngImage(index);
            else if ((fromFile = GetPngImageFromFile(w->Text)))
                png = fromFile.get();
            if (png && !png->Empty()) {
                int x = r.Left;
                if (w->Align == taRightJustify)
                    x = r.Right - png->Width();
                else if (w->Align == taCenter)
                    x = r.Left - png->Width() / 2;
                c->Draw(x, r.Top, png);
            }
        } else if (w->TagID == tagHorizontalLine) {
            c->Pen()->SetColor(w->Font->Color());
            c->Pen()->SetWidth(1);
            c->Pen()->SetStyle(FTagHRParams->Style());
            const int lineHeight = FTagHRParams->LineHeight();
            // The rule is centred in the line: 16 high with a rule of 2 starts 7 below the top.
            const int top = r.Top + (r.Height() / 2 - lineHeight / 2);
            for (int i = 0; i < lineHeight; ++i) {
                c->MoveTo(r.Left, top + i);
                c->LineTo(r.Right, top + i);
            }
        } else if (w->TagID == tagListItem || w->TagID == tagListItem2) {
            const THqHTagLIParams& li =
                w->TagID == tagListItem ? static_cast<const THqHTagLIParams&>(*FTagLIParams) : *FTagLI2Params;
            // A text given in the tag itself goes before the bullet from the settings.
            const String bullet = w->Text.isEmpty() ? li.GetBulletText() : w->Text;
            // The bullet ends Spacing pixels before the item's text: with a margin of 20, a
            // spacing of 5 and a bullet 6 wide it starts at 9.
            c->TextOut(r.Left - li.Spacing() - c->TextWidth(bullet), r.Top, bullet);
        } else {
            // The link style is applied last, over the word's own font and background.
            if (w->Link) (w->Hover ? FStyleLinkHover : FStyleLinkNormal)->ApplyTo(c);
            TRect tr = r;
            String text = w->Text;
            c->TextRect(tr, text, vcl::TTextFormat{vcl::tfSingleLine, vcl::tfLeft, vcl::tfBottom, vcl::tfNoClip,
                                                   vcl::tfNoPrefix});
        }
    }

    vcl::TCanvas* canvas = Target ? Target : Canvas();
    canvas->Brush()->SetStyle(vcl::bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->Pen()->SetColor(Color());
    canvas->FillRect(ClientRect());
    const int x = FInternalMargins->Enabled() ? FInternalMargins->Left() : 0;
    int y = 0;
    // Vertical alignment needs spare room: a text 40 high in a label of 100 starts at 30 when
    // centred and at 60 at the bottom. A taller text starts at the top.
    if (!FAutoHeight && FTextHeight < height) {
        if (FVerticalAlignment == vaCenter)
            y = height / 2 - FTextHeight / 2;
        else if (FVerticalAlignment == vaBottom)
            y = height - FTextHeight;
    }
    canvas->Draw(x, y, &bmp);
    // CheckLinkHover subtracts this from the mouse position, so hits match what was painted last.
    FBitmapTop = y;
    if (FBorder->Visible()) {
        canvas->Pen()->SetColor(FBorder->Pen()->Color());
        canvas->Pen()->SetStyle(FBorder->Pen()->Style());
        canvas->Pen()->SetWidth(1);
        canvas->Brush()->SetStyle(vcl::bsClear);
        const TRect client = ClientRect();
        // A thick border is drawn as nested one-pixel frames going inwards, which keeps it inside
        // the label.
        for (int i = 0; i < FBorder->Pen()->Width(); ++i)
            canvas->Rectangle(TRect(client.Left + i, client.Top + i, client.Right - i, client.Bottom - i));
    }
}

void THqHTMLText2::SetOwnCursor(vcl::TCursor Value) {
    // The flag tells Dispatch that this change is the label's own; otherwise the hand cursor would
    // be stored as the default and stay after the link is left.
    NoCursorChange = true;
    SetCursor(Value);
    NoCursorChange = false;
}

void THqHTMLText2::CheckLinkHover(int X, int Y) {
    // The two subtractions undo the offsets DrawContent used, since the words' rectangles are
    // relative to the bitmap.
    if (FInternalMargins->Enabled()) X -= FInternalMargins->Left();
    Y -= FBitmapTop;
    int hit = -1;
    for (const auto& w : FLayout.LWords)
        if (w->Link && X >= w->Rect.Left && X < w->Rect.Right && Y >= w->Rect.Top && Y < w->Rect.Bottom) {
            hit = w->LinkID;
            break;
        }
    bool changed = false;
    // Hover goes by LinkID and not by word, so a link wrapped over several lines lights up as a
    // whole.
    for (const auto& w : FLayout.LWords) {
        if (!w->Link) continue;
        const bool hover = w->LinkID == hit;
        if (w->Hover != hover) {
            w->Hover = hover;
            changed = true;
        }
    }
    // Moving within the same link, or outside the links, ends here without events or a repaint.
    if (!changed) return;
    // Going straight from one link to another raises just the enter event for the new one.
    if (hit != -1) {
        SetOwnCursor(vcl::crHandPoint);
        FIsLinkHover = true;
        FSelectedLinkID = hit;
        OnLinkEnter(this, hit, GetLinkData(hit));
    } else {
        SetOwnCursor(DefaultCursor);
        FIsLinkHover = false;
        // The state is cleared before the event, so the handler already sees no selected link; the
        // old index is kept to be passed on.
        const int previous = FSelectedLinkID;
        FSelectedLinkID = -1;
        OnLinkLeave(this, previous, GetLinkData(previous));
    }
    Invalidate();
}

void THqHTMLText2::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    CheckLinkHover(X, Y);
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
}

void THqHTMLText2::Click() {
    // A rebuild may have dropped the link under the mouse: only a link that still exists opens.
    if (THqHLinkData* data = FIsLinkHover ? GetLinkData(FSelectedLinkID) : nullptr) {
        bool handled = false;
        // A handler that sets handled keeps the label from opening the target itself.
        OnLinkClick(this, FSelectedLinkID, data, handled);
        if (FAutoOpenLink && !handled) {
            // The desktop's answer is not looked at: a target that cannot be opened fails silently.
            const std::u16string target = data->Target.toStdU16String();
            ShellExecuteW(nullptr, u"", target.c_str(), u"", u"", SW_HIDE);
        }
    }
    vcl::TGraphicControl::Click();
}

void THqHTMLText2::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    if (Button == vcl::mbRight && FIsLinkHover && OnLinkRightClick) {
        if (THqHLinkData* data = GetLinkData(FSelectedLinkID)) {
            bool handled = false;
            OnLinkRightClick(this, FSelectedLinkID, data, handled);
        }
    }
    vcl::TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void THqHTMLText2::Dispatch(vcl::TMessage& Message) {
    // A cursor set from outside becomes the one to return to when a link is left.
    if (Message.Msg == vcl::CM_CURSORCHANGED && !NoCursorChange) DefaultCursor = Cursor();
    vcl::TGraphicControl::Dispatch(Message);
}

void THqHTMLText2::CMColorChanged(vcl::TMessage& Message) {
    vcl::TGraphicControl::CMColorChanged(Message);
    // The background colour does not affect the layout, so a repaint is enough; a font change
    // below needs a new one because the measured sizes differ.
    Invalidate();
}

void THqHTMLText2::CMFontChanged(vcl::TMessage& Message) {
    vcl::TGraphicControl::CMFontChanged(Message);
    RebuildAndInvalidate();
}

void THqHTMLText2::CMMouseLeave(vcl::TCMMouseEnterLeave& Message) {
    // A point outside the label hits no link, so this ends the hover and raises the leave event.
    CheckLinkHover(-1, -1);
    vcl::TGraphicControl::CMMouseLeave(Message);
}

} // namespace components
