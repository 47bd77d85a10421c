// Pixel tests of the GDI stand-in against tables drawn by a real implementation of the platform:
// the probe drew the same cases (oracle/cases.h) once (scripts/make-gdi-oracle.sh) and the tables
// were committed, so this test needs nothing but the files.
#include "Canvas.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#define ORACLE_T(s) u##s
#include "oracle/cases.h"

// A new window's first paint, delivered at once: the stand-in needs no time for it.
static void oracle_settle(void) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

using wintest::Canvas;

namespace {

// Cases where we knowingly differ from the tables. "ours:" marks a fault in the stand-in, to be
// fixed in gdi32/user32, after which the case is taken off this list. "unverified:" marks a case
// where the reference's pixels are not known to be Windows' own, so neither side is asserted.
const std::map<std::string, std::string>& KnownDifferences() {
    static const std::map<std::string, std::string> known = [] {
        const struct {
            std::initializer_list<const char*> cases;
            const char* reason;
        } groups[] = {
            {{"frame_menu_check", "frame_menu_bullet", "frame_menu_arrow", "frame_caption_close", "frame_caption_min",
              "frame_caption_max", "frame_caption_restore", "frame_caption_close_pushed"},
             "ours draws the classic frame-control glyphs with lines; the reference draws its menu glyphs its own "
             "way and its caption glyphs from its \"Marlett\" face"},
            {{"frame_caption_help"},
             "unverified: the reference's \"Marlett\" face (Wine's) has a thin cross where the real platform's "
             "help button shows a question mark; ours draws the question mark"},
            {{"marlett_check_16", "marlett_bullet_16", "marlett_arrow_16", "marlett_close_14", "marlett_min_14",
              "marlett_max_14", "marlett_restore_14", "marlett_close_10", "marlett_min_10", "marlett_max_10",
              "marlett_restore_10"},
             "the same glyphs of the same face, with edges shaded otherwise: the styling's glyph comparison reads "
             "these tables with a tolerance for the shading"},
            {{"frame_scroll_sizegrip_right_17"},
             "unverified: the reference draws nothing at all for the grip of a right-to-left window; ours "
             "mirrors the grip into the bottom-left corner, as documented"},
            {{"wide_line_3_diagonal"},
             "ours: a 3-pixel pen along a slanted line is a band about one pixel narrower than the "
             "reference's, whose upper edge lies further out than the disc swept along the line reaches; "
             "the caps and the axis-parallel cases agree"},
            {{"chord_q2", "chord_q3", "chord_q4", "chord_oblique"},
             "ours (reference likely Windows, unconfirmed): the chord's straight side differs by a pixel "
             "near its ends: the reference draws it as a line between the arc's end pixels, which it "
             "places as for its arcs (see the arcs below); ours cuts the ellipse along the ideal chord"},
            {{"arc_q1", "arc_q2", "arc_q3", "arc_q4", "pie_q1", "pie_q2", "pie_q3", "pie_q4",
              "arc_q1_clockwise", "pie_q1_clockwise", "arc_oblique", "pie_oblique"},
             "unverified: the reference ends arcs a pixel or two earlier and "
             "draws pie radials from its own end pixels to (left+right)/2, (top+bottom)/2, so axis radials "
             "come out sloped; ours ends at the radial's angle and centres on the pixel grid"},
            {{"drawfocusrect_once"},
             "unverified: the reference inverts the focus dots where x+y is odd (top-left corner not "
             "inverted) and a one-pixel-wide focus rectangle cancels itself out; ours inverts where x+y "
             "is even and paints the narrow one"},
            {{"focusrect_scroll_odd"},
             "unverified: the reference walks its focus dots from the rectangle's corner, so a frame moved "
             "by an odd distance is cancelled by a second frame drawn where it went; ours inverts through "
             "the halftone brush, whose dots stay on the brush origin, so only an even move cancels (as "
             "focusrect_scroll_even shows). A grid takes its frame away before a scroll and draws it after, "
             "which restores the pixels on both"},
            {{"pen_alternate"},
             "unverified: in OPAQUE mode the reference leaves the gaps of a PS_ALTERNATE pen untouched; "
             "ours fills them with the background colour as for other styled pens"},
            {{"blt_hatch_mergecopy"},
             "unverified: in the MERGECOPY blit from an offset source rectangle the reference places the "
             "hatch where its own PATCOPY of the same rectangle does not; ours keeps the brush on the "
             "brush origin as documented"},
        };
        std::map<std::string, std::string> m;
        for (const auto& g : groups)
            for (const char* name : g.cases) m.emplace(name, g.reason);
        return m;
    }();
    return known;
}

std::filesystem::path TableDir() {
    if (const char* src = std::getenv("TW_SOURCE_DIR"))
        return std::filesystem::path(src) / "tests/platform/win/oracle/tables";
    return std::filesystem::path(__FILE__).parent_path() / "oracle/tables";
}

struct Table {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

bool ReadTable(const std::string& name, Table& t) {
    std::ifstream in(TableDir() / (name + ".txt"));
    if (!(in >> t.w >> t.h) || t.w <= 0 || t.h <= 0) return false;
    t.px.resize(size_t(t.w) * size_t(t.h));
    for (uint32_t& v : t.px)
        if (!(in >> std::hex >> v)) return false;
    return true;
}

// Both images as letter maps over one shared legend, side by side, so a failure shows where and how.
std::string Describe(const Table& want, const std::vector<uint32_t>& got, uint32_t mask) {
    static const char letters[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::map<uint32_t, char> legend;
    std::vector<uint32_t> order;
    auto letter = [&](uint32_t v) {
        v &= mask;
        auto it = legend.find(v);
        if (it != legend.end()) return it->second;
        const char ch = order.size() < sizeof letters - 1 ? letters[order.size()] : '?';
        legend.emplace(v, ch);
        order.push_back(v);
        return ch;
    };
    std::ostringstream s;
    s << "oracle" << std::string(size_t(std::max(1, want.w - 5)), ' ') << "ours\n";
    for (int y = 0; y < want.h; ++y) {
        std::string a, b, d;
        for (int x = 0; x < want.w; ++x) {
            const size_t i = size_t(y) * size_t(want.w) + size_t(x);
            a += letter(want.px[i]);
            b += letter(got[i]);
            d += ((want.px[i] ^ got[i]) & mask) ? '^' : ' ';
        }
        s << a << "  " << b << "  " << d << '\n';
    }
    s << "legend:";
    for (uint32_t v : order) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", v);
        s << ' ' << legend[v] << '=' << hex;
    }
    return s.str();
}

class Oracle : public ::testing::TestWithParam<int> {};

TEST_P(Oracle, DrawsAsTheRealPlatform) {
    const OracleCase& oc = kOracleCases[GetParam()];
    Table want;
    ASSERT_TRUE(ReadTable(oc.name, want))
        << "no table for " << oc.name << " in " << TableDir() << ": run scripts/make-gdi-oracle.sh";
    ASSERT_EQ(want.w, oc.w);
    ASSERT_EQ(want.h, oc.h);

    // The reference's system colours are a table of their own; the cases draw with them, as it did.
    if (std::string(oc.name) == "sys_colours") GTEST_SKIP() << "the reference's colours, used by the other cases";
    Table colours;
    ASSERT_TRUE(ReadTable("sys_colours", colours));
    std::vector<INT> indices;
    std::vector<COLORREF> theirs, ours;
    for (int i = 0; i < colours.w; ++i) {
        const uint32_t v = colours.px[size_t(i)];
        indices.push_back(i);
        theirs.push_back(RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF));
        ours.push_back(GetSysColor(i));
    }
    SetSysColors(colours.w, indices.data(), theirs.data());
    struct Restore {
        std::vector<INT>& i;
        std::vector<COLORREF>& c;
        ~Restore() { SetSysColors(int(i.size()), i.data(), c.data()); }
    } restore{indices, ours};

    Canvas c(oc.w, oc.h);
    const OracleCanvas oracleCanvas{c.dc, c.bits, c.w, c.h, oc.arg};
    oc.draw(&oracleCanvas);
    GdiFlush();

    // The alpha byte is compared only where the operation defines it (gradients, blending).
    const uint32_t mask = oc.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const std::vector<uint32_t> got = c.Pixels();
    // TW_ORACLE_WRITE=<folder> writes ours as tables too, for pictures too rich for the letter maps.
    if (const char* dir = std::getenv("TW_ORACLE_WRITE")) {
        std::ofstream out(std::filesystem::path(dir) / (std::string(oc.name) + ".txt"));
        out << oc.w << ' ' << oc.h << '\n';
        for (size_t i = 0; i < got.size(); ++i) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", got[i]);
            out << hex << ((i + 1) % size_t(oc.w) ? ' ' : '\n');
        }
    }
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += ((got[i] ^ want.px[i]) & mask) != 0;
    const auto& known = KnownDifferences();
    if (auto it = known.find(oc.name); it != known.end()) {
        // A fixed case must leave the list, or a later regression would go unseen.
        if (differing == 0) FAIL() << oc.name << " now matches the table: take it off KnownDifferences";
        // TW_ORACLE_SHOW_KNOWN=1 prints the maps of the skipped cases too, to work on them.
        if (std::getenv("TW_ORACLE_SHOW_KNOWN")) GTEST_SKIP() << it->second << '\n' << Describe(want, got, mask);
        GTEST_SKIP() << it->second;
    }
    EXPECT_EQ(differing, 0) << Describe(want, got, mask);
}

INSTANTIATE_TEST_SUITE_P(Gdi, Oracle, ::testing::Range(0, ORACLE_CASE_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kOracleCases[info.param].name);
                         });

} // namespace
