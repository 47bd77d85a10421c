// tests/tags/TagID3v1Test.cpp
#include "tags/TagID3v1.h"

#include "tests/tags/TagTestSupport.h"

#include <gtest/gtest.h>

using namespace tagtest;

namespace {

// The text is padded with zero bytes up to Width, and a longer text is cut there without any
// error. A sample meant to fill a 30-byte field therefore has to be counted by hand.
Bytes Field(const std::string& Text, size_t Width)
{
    Bytes b = S(Text);
    b.resize(Width, 0);
    return b;
}

// Lays out one block of 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes. Comment30 goes in as it is, so
// the caller has to pass exactly 30 bytes. Any other length shifts the genre byte and breaks the
// total on which every offset in these tests rests.
Bytes V1(const std::string& Title, const Bytes& Comment30, int Genre)
{
    return Cat({S("TAG"), Field(Title, 30), Field("Artist", 30), Field("Album", 30), Field("1999", 4), Comment30,
                B({Genre})});
}

// Each call uses a fresh stream but the caller's tag. Tests that load twice into one tag thus also
// check that nothing from the earlier load survives.
int Load(tags::TID3v1Tag& Tag, const Bytes& Data)
{
    rtl::TMemoryStream s;
    Fill(s, Data);
    return Tag.LoadFromStream(s);
}

Bytes Lyrics(const std::string& Fields)
{
    // The size written after the fields counts LYRICSBEGIN and the fields, but not the six digits
    // and the nine-byte LYRICS200 behind them. With no fields it is 000011, while the whole block
    // takes 11 + 15 = 26 bytes.
    const std::string block = "LYRICSBEGIN" + Fields;
    char size[8];
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return S(block + size + "LYRICS200");
}

} // namespace

TEST(ID3v1Load, AStreamThatIsOnlyTheBlock)
{
    tags::TID3v1Tag tag;
    // A zero in byte 29 of the comment field marks the last byte as a track number, hence 28 bytes
    // of text followed by 0 and 5.
    ASSERT_EQ(Load(tag, V1("Title", Cat({Field("Comment", 28), B({0, 5})}), 17)), 0);
    EXPECT_TRUE(tag.Loaded);
    EXPECT_EQ(tag.Title, u"Title");
    EXPECT_EQ(tag.Year, u"1999");
    EXPECT_EQ(tag.Comment, u"Comment");
    EXPECT_EQ(tag.Genre, u"Rock");
    EXPECT_TRUE(tag.Revision1);
    EXPECT_EQ(tag.Track, 5);
    EXPECT_EQ(tag.TrackString, u"5");
    // 100 bytes cannot hold a 128-byte block. The same tag was loaded just before, so Loaded has
    // to be reset by the failing call.
    EXPECT_EQ(Load(tag, Bytes(100, 'x')), 0xFFFF);
    EXPECT_FALSE(tag.Loaded);
    // One byte before the block: the block is the last 128 bytes.
    ASSERT_EQ(Load(tag, Cat({S("x"), V1("After one", Field("", 30), 17)})), 0);
    EXPECT_EQ(tag.Title, u"After one");
}

TEST(ID3v1Load, VersionOneZeroHasNoTrack)
{
    tags::TID3v1Tag tag;
    // The comment fills all 30 bytes, so its byte 29 is a letter and not the zero that would
    // announce a track. Genre 255 stands for no genre and reads as empty text.
    ASSERT_EQ(Load(tag, Cat({Bytes(10, 1), V1("T", Field("A comment of thirty characters", 30), 255)})), 0);
    EXPECT_FALSE(tag.Revision1);
    EXPECT_EQ(tag.Track, 0);
    EXPECT_TRUE(tag.TrackString.isEmpty());
    EXPECT_EQ(tag.Comment, u"A comment of thirty characters");
    EXPECT_EQ(tag.Genre, u"");
}

TEST(ID3v1Load, GenreBytesAndTextDecoding)
{
    tags::TID3v1Tag tag;
    // 200 lies beyond the last named genre, 191, so the number itself becomes the text unless
    // TreatUnknownGenresAsOther is set.
    Load(tag, V1("T", Field("", 30), 200));
    EXPECT_EQ(tag.Genre, u"200");
    tag.TreatUnknownGenresAsOther = true;
    Load(tag, V1("T", Field("", 30), 200));
    EXPECT_EQ(tag.Genre, u"Other");
    // Byte 0x80 tells the two decodings apart: it is the euro sign in the Windows-1252 code page,
    // but U+0080 when each byte is taken as a code point. 0xE9 gives the same letter either way.
    Load(tag, V1("\x80 and \xE9", Field("", 30), 0));
    EXPECT_EQ(tag.Title, u"\u20AC and \u00E9");
    tag.ReturnANSIText = false;
    Load(tag, V1("\x80 and \xE9", Field("", 30), 0));
    EXPECT_EQ(tag.Title, u"\u0080 and \u00E9");
}

TEST(ID3v1Lyrics, FieldsAndExtendedTitle)
{
    tags::TID3v1Tag tag;
    // Each field is a three-letter name, five size digits and the data. The ETT text starts with
    // the 30 characters held in the ID3v1 title, and so it may replace that title.
    const Bytes file = Cat({S("audio"), Lyrics("IND00003011LYR00005HelloETT00040A title that is longer than thirty chars"),
                            V1("A title that is longer than th", Field("", 30), 0)});
    ASSERT_EQ(Load(tag, file), 0);
    EXPECT_EQ(tag.Title, u"A title that is longer than thirty chars");
    EXPECT_EQ(tag.GetLyrics(), u"Hello");
    // In the IND data "011" the second character is the time stamp flag and the third the one for
    // random selection.
    EXPECT_TRUE(tag.LyricsHasTimeStamp);
    EXPECT_TRUE(tag.InhibitTracksForRandomSelection);
    EXPECT_EQ(tag.LyricsFrameCount(), 3);
    // The parts are LYRICSBEGIN, the IND, LYR and ETT fields with their eight-byte heads, and 15
    // bytes of size digits and LYRICS200: 98 in all. FLyricsTagSize includes those last 15 bytes,
    // unlike the size stored in the block.
    EXPECT_EQ(tag.FLyricsTagSize, uint32_t(11 + 11 + 13 + 48 + 15));

    // An indicator field shorter than its flags sets none of them.
    ASSERT_EQ(Load(tag, Cat({S("audio"), Lyrics("IND000011"), V1("T", Field("", 30), 0)})), 0);
    // Both flags were true after the first load, so this also shows that loading clears them.
    EXPECT_FALSE(tag.LyricsHasTimeStamp);
    EXPECT_FALSE(tag.InhibitTracksForRandomSelection);
}

TEST(ID3v1Lyrics, AnEttFieldThatDoesNotHoldTheTitleLeavesIt)
{
    tags::TID3v1Tag tag;
    // "Other" does not begin with "Title", so it is not taken for the long form of the same title.
    ASSERT_EQ(Load(tag, Cat({Lyrics("ETT00005Other"), V1("Title", Field("", 30), 0)})), 0);
    EXPECT_EQ(tag.Title, u"Title");
}

TEST(ID3v1Lyrics, ExtendedArtistAndAlbumReplaceTheirCutFields)
{
    tags::TID3v1Tag tag;
    const Bytes v1 = Cat({S("TAG"), Field("T", 30), Field("An artist whose name runs lon", 30), Field("An album", 30),
                          Field("1999", 4), Field("", 30), B({0})});
    // Both long texts begin with what the ID3v1 fields hold, "An artist whose name runs lon" and
    // "An album", which is the condition for replacing them.
    ASSERT_EQ(Load(tag, Cat({Lyrics("EAR00040An artist whose name runs longer than 30EAL00018An album, extended"), v1})), 0);
    EXPECT_EQ(tag.Artist, u"An artist whose name runs longer than 30");
    EXPECT_EQ(tag.Album, u"An album, extended");
    // The long names from the load above must not linger: the values have to come from the ID3v1
    // block again.
    ASSERT_EQ(Load(tag, Cat({Lyrics("EAR00005OtherEAL00005Other"), v1})), 0);
    EXPECT_EQ(tag.Artist, u"An artist whose name runs lon");
    EXPECT_EQ(tag.Album, u"An album");
}

TEST(ID3v1Lyrics, BrokenBlocksAreSafe)
{
    const Bytes v1 = V1("T", Field("", 30), 0);
    tags::TID3v1Tag tag;
    // No LYRICSBEGIN where the size points: the fields are not read, the block size is still known.
    ASSERT_EQ(Load(tag, Cat({S("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx000010LYRICS200"), v1})), 0);
    EXPECT_EQ(tag.LyricsFrameCount(), 0);
    // A size larger than the file.
    EXPECT_EQ(Load(tag, Cat({S("999999LYRICS200"), v1})), 0);
    // Size digits that are not a number cost the Lyrics3 block, never the ID3v1 fields.
    EXPECT_EQ(Load(tag, Cat({S("LYRICSBEGIN00x0LYRICS200"), v1})), 0);
    EXPECT_EQ(tag.Title, u"T");
    EXPECT_EQ(tag.LyricsFrameCount(), 0);
    // Blank-padded and signed sizes, as other writers make them, convert as the run-time library does.
    ASSERT_EQ(Load(tag, Cat({S("LYRICSBEGINLYR    3abc    22LYRICS200"), v1})), 0);
    // The field is 3 + 5 + 3 = 11 bytes and LYRICSBEGIN another 11, which makes the 22 in the
    // padded size. Blanks in front of the digits do not count as an error.
    EXPECT_EQ(tag.GetLyrics(), u"abc");
    EXPECT_EQ(tag.FLyricsTagSize, 22u + 15);
    ASSERT_EQ(Load(tag, Cat({S("LYRICSBEGINLYR+0003abc+00022LYRICS200"), v1})), 0);
    EXPECT_EQ(tag.GetLyrics(), u"abc");
    // A field claiming more bytes than the block has.
    ASSERT_EQ(Load(tag, Cat({Lyrics("LYR99999abc"), v1})), 0);
    // The claimed 99999 bytes are limited to the three that remain in the block.
    EXPECT_EQ(tag.GetLyrics(), u"abc");
    // A block with no fields.
    ASSERT_EQ(Load(tag, Cat({Lyrics(""), v1})), 0);
    EXPECT_EQ(tag.LyricsFrameCount(), 0);
}

TEST(ID3v1Lyrics, SetAndRemoveLyrics)
{
    tags::TID3v1Tag tag;
    tag.SetLyrics(QStringLiteral("one"));
    // Adds a frame with the same name as the one SetLyrics made.
    tag.AddLyricsFrame(QStringLiteral("LYR"))->Data = QStringLiteral("two");
    EXPECT_EQ(tag.GetLyrics(), u"two");
    tag.SetLyrics(QString());
    // Setting empty text does not clear every LYR frame when there are duplicates: the one holding
    // "two" is still there.
    EXPECT_EQ(tag.LyricsFrameCount(), 1);
    EXPECT_EQ(tag.FindLyricsFrame(QStringLiteral("LYR"))->Data, u"two");
    // With one frame left, index 1 is just past the end, which is reported as false.
    EXPECT_FALSE(tag.DeleteLyricsFrame(1));
}

TEST(ID3v1Genres, EveryNameLeadsBackToItsIndex)
{
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    // The round trip covers names (0 to 191), plain numbers (192 to 254) and the empty text of
    // 255, so it would fail if two genres shared a name.
    for (int i = 0; i < 256; ++i) {
        const QString text = tags::GenreIndexToText(uint8_t(i));
        EXPECT_EQ(tags::GenreTextToIndex(text), i) << text.toStdString();
    }
}

TEST(ID3v1Genres, TheTableOf192Names)
{
    // The position in this array is the genre byte stored in files. Inserting, removing or
    // reordering a name changes the meaning of all that follow, and the spelling is compared
    // exactly.
    const char16_t* const names[] = {u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge", u"Hip-Hop", u"Jazz", u"Metal", u"New Age", u"Oldies", u"Other", u"Pop", u"R&B", u"Rap", u"Reggae", u"Rock", u"Techno", u"Industrial", u"Alternative", u"Ska", u"Death Metal", u"Pranks", u"Soundtrack", u"Euro-Techno", u"Ambient", u"Trip-Hop", u"Vocal", u"Jazz+Funk", u"Fusion", u"Trance", u"Classical", u"Instrumental", u"Acid", u"House", u"Game", u"Sound Clip", u"Gospel", u"Noise", u"AlternRock", u"Bass", u"Soul", u"Punk", u"Space", u"Meditative", u"Instrumental Pop", u"Instrumental Rock", u"Ethnic", u"Gothic", u"Darkwave", u"Techno-Industrial", u"Electronic", u"Pop-Folk", u"Eurodance", u"Dream", u"Southern Rock", u"Comedy", u"Cult", u"Gangsta", u"Top 40", u"Christian Rap", u"Pop/Funk", u"Jungle", u"Native American", u"Cabaret", u"New Wave", u"Psychedelic", u"Rave", u"Showtunes", u"Trailer", u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz", u"Polka", u"Retro", u"Musical", u"Rock & Roll", u"Hard Rock", u"Folk", u"Folk-Rock", u"National Folk", u"Swing", u"Fast Fusion", u"Bebob", u"Latin", u"Revival", u"Celtic", u"Bluegrass", u"Avantgarde", u"Gothic Rock", u"Progressive Rock", u"Psychedelic Rock", u"Symphonic Rock", u"Slow Rock", u"Big Band", u"Chorus", u"Easy Listening", u"Acoustic", u"Humour", u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony", u"Booty Bass", u"Primus", u"Porn Groove", u"Satire", u"Slow Jam", u"Club", u"Tango", u"Samba", u"Folklore", u"Ballad", u"Power Ballad", u"Rhythmic Soul", u"Freestyle", u"Duet", u"Punk Rock", u"Drum Solo", u"A capella", u"Euro-House", u"Dance Hall", u"Goa", u"Drum & Bass", u"Club-House", u"Hardcore", u"Terror", u"Indie", u"BritPop", u"Negerpunk", u"Polsk Punk", u"Beat", u"Christian Gangsta Rap", u"Heavy Metal", u"Black Metal", u"Crossover", u"Contemporary Christian", u"Christian Rock", u"Merengue", u"Salsa", u"Trash Metal", u"Anime", u"JPop", u"SynthPop", u"Abstract", u"Art Rock", u"Baroque", u"Bhangra", u"Big Beat", u"Breakbeat", u"Chillout", u"Downtempo", u"Dub", u"EBM", u"Eclectic", u"Electro", u"Electroclash", u"Emo", u"Experimental", u"Garage", u"Global", u"IDM", u"Illbient", u"Industro-Goth", u"Jam Band", u"Krautrock", u"Leftfield", u"Lounge", u"Math Rock", u"New Romantic", u"Nu-Breakz", u"Post-Punk", u"Post-Rock", u"Psytrance", u"Shoegaze", u"Space Rock", u"Trop Rock", u"World Music", u"Neoclassical", u"Audiobook", u"Audio Theatre", u"Neue Deutsche Welle", u"Podcast", u"Indie Rock", u"G-Funk", u"Dubstep", u"Garage Rock", u"Psybient"};
    // The loop below uses a fixed 192, so a shorter array would be read past its end.
    static_assert(std::size(names) == 192);
    for (int i = 0; i < 192; ++i) EXPECT_EQ(tags::GenreIndexToText(uint8_t(i)), QString::fromUtf16(names[i])) << i;
    EXPECT_EQ(tags::GenreIndexToText(192), u"192");
}

TEST(ID3v1Genres, LookupsByNumberAndName)
{
    EXPECT_EQ(tags::GenreIndexToText(0), u"Blues");
    EXPECT_EQ(tags::GenreIndexToText(191), u"Psybient");
    EXPECT_EQ(tags::GenreIndexToText(255), u"");
    EXPECT_EQ(tags::GenreIndexToTextOrOther(250), u"Other");
    // Numbers from 0 to 255 are taken as they are, while those outside give 12, "Other". Names are
    // matched with their case, so "rock" is unknown and gives 12 too. The "Psychadelic" spellings
    // are accepted beside the table's own, and blank text means no genre, 255, rather than
    // "Other".
    const std::pair<const char16_t*, int> cases[] = {
        {u"17", 17}, {u"255", 255}, {u"300", 12}, {u"-1", 12}, {u"Rock", 17}, {u"rock", 12}, {u"Psychadelic", 67},
        {u"Psychadelic Rock", 93}, {u"", 255}, {u"  ", 255}};
    for (const auto& [text, index] : cases)
        EXPECT_EQ(tags::GenreTextToIndex(QString::fromUtf16(text)), index) << QString::fromUtf16(text).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Saving and stripping


namespace {

// Returns the whole stream, Before included. Only with an empty Before do indexes into the result
// equal offsets in the 128-byte block.
Bytes SaveBlock(tags::TID3v1Tag& Tag, const Bytes& Before = {})
{
    rtl::TMemoryStream s;
    Fill(s, Before);
    EXPECT_EQ(Tag.SaveToStream(s), 0);
    return Contents(s);
}

} // namespace

TEST(ID3v1Save, BlockLayoutTrackAndGenre)
{
    tags::TID3v1Tag tag;
    tag.Title = QStringLiteral("A title that is longer than thirty bytes");
    tag.Artist = QStringLiteral("Artist");
    tag.Album = QStringLiteral("Caf\u00e9");
    tag.Year = QStringLiteral("19999");
    // 28 characters are the longest comment that leaves room for the zero and the track byte.
    tag.Comment = QString(28, u'c');
    tag.Track = 7;
    tag.Genre = QStringLiteral("Rock");
    const Bytes block = SaveBlock(tag);
    EXPECT_EQ(block, Cat({S("TAG"), S("A title that is longer than th"), Field("Artist", 30), Field("Caf\xe9", 30), S("1999"),
                          Bytes(28, 'c'), B({0, 7, 17})}));
    // 29 bytes of comment: version 1.0, no track byte
    tag.Comment = QString(29, u'c');
    // The comment field covers offsets 97 to 126. 29 characters end at 125, where the zero marker
    // would stand, so 126 is mere padding and track 7 is not stored.
    EXPECT_EQ(SaveBlock(tag)[126], 0);
    EXPECT_EQ(SaveBlock(tag)[125], 'c');
    // no genre is 255, not "Other"
    tag.Genre.clear();
    EXPECT_EQ(SaveBlock(tag)[127], 255);
    // without the code page each character gives its low byte
    tag.SetANSIText = false;
    // U+0141 keeps only its low byte, 0x41, which is the letter A.
    tag.Title = QStringLiteral("\u0141x");
    const Bytes low = SaveBlock(tag);
    // Offsets 3 to 62 hold the title and artist fields, 30 bytes each, so a title running over its
    // width would show in the artist.
    EXPECT_EQ(Bytes(low.begin() + 3, low.begin() + 63), Cat({B({0x41, 'x'}), Bytes(28, 0), Field("Artist", 30)}));
    tag.Title = QString(40, u't');   // cut at the field's width, the artist's field untouched
    const Bytes cut = SaveBlock(tag);
    EXPECT_EQ(Bytes(cut.begin() + 3, cut.begin() + 63), Cat({Bytes(30, 't'), Field("Artist", 30)}));
}

TEST(ID3v1Save, RewritesAnOldBlockAndAppendsOtherwise)
{
    tags::TID3v1Tag tag;
    tag.Title = QStringLiteral("New");
    const Bytes audio(300, 0x55);
    const Bytes appended = SaveBlock(tag, audio);
    ASSERT_EQ(appended.size(), 428u);
    // The old block is overwritten in place, so a second save leaves the 300 + 128 = 428 bytes as
    // they were.
    EXPECT_EQ(SaveBlock(tag, appended), appended);
    EXPECT_EQ(SaveBlock(tag, V1("Old", Field("", 30), 1)).size(), 128u);

    tags::TID3v1Tag back;
    ASSERT_EQ(Load(back, appended), 0);
    EXPECT_EQ(back.Title, u"New");
    EXPECT_EQ(back.Genre, u"");
}

TEST(ID3v1Save, Lyrics3BlockIsWrittenBeforeTheBlockAndReplacedOnTheNextSave)
{
    testing_support::TempDir dir;
    const Bytes audio(200, 0x33);
    const QString file = WriteFile(dir, QStringLiteral("a.mp3"), audio);
    tags::TID3v1Tag tag;
    tag.Title = QStringLiteral("A title far longer than thirty characters");
    // The "x" never reaches the file: saving puts the full title into the ETT field.
    tag.AddLyricsFrame(QStringLiteral("ETT"))->Data = QStringLiteral("x");
    tag.SetLyrics(QStringLiteral("la la"));
    tag.LyricsHasTimeStamp = true;
    ASSERT_EQ(tag.SaveToFile(file, true), 0);
    // The second save has to find and replace the first Lyrics3 block, or the file would hold two
    // of them.
    ASSERT_EQ(tag.SaveToFile(file, true), 0);
    const Bytes out = FileBytes(file);
    // The IND field comes first, and its "110" says that there are lyrics and that they have time
    // stamps. The stored size is 11 + 11 + 49 + 13 = 84.
    const std::string lyrics = "LYRICSBEGININD00003110ETT00041A title far longer than thirty charactersLYR00005la la";
    // The last 128 bytes are taken from the output itself, so this compares only what stands
    // before the ID3v1 block.
    EXPECT_EQ(out, Cat({audio, S(lyrics), S("000084LYRICS200"), Bytes(out.end() - 128, out.end())}));
    tags::TID3v1Tag back;
    ASSERT_EQ(back.LoadFromFile(file), 0);
    EXPECT_EQ(back.SourceFileName, file);
    EXPECT_EQ(back.Title, u"A title far longer than thirty characters");
    EXPECT_EQ(back.GetLyrics(), u"la la");
    EXPECT_EQ(back.FLyricsTagSize, 84u + 15);

    // A footer whose size leads to no block start is no Lyrics3 block: nothing before the new block goes.
    const Bytes odd = Cat({audio, S("000010LYRICS200")});
    const QString other = WriteFile(dir, QStringLiteral("b.mp3"), odd);
    ASSERT_EQ(tag.SaveToFile(other, true), 0);
    const Bytes kept = FileBytes(other);
    // The 215 bytes already there stay, followed by 84 + 15 for the new Lyrics3 block and 128 for
    // the ID3v1 block, 442 in all.
    ASSERT_EQ(kept.size(), odd.size() + lyrics.size() + 15 + 128);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + ptrdiff_t(odd.size())), odd);
}

// One file to strip: its bytes before, the expected return value and the bytes that must remain. A
// case that returns 0xFFFF has to leave the file unchanged.
struct StripCase {
    const char* name;
    Bytes before;
    int result;
    Bytes after;
};

class ID3v1Strip : public ::testing::TestWithParam<StripCase> {};

TEST_P(ID3v1Strip, CutsWhatBelongsToTheTag)
{
    const auto& c = GetParam();
    testing_support::TempDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.mp3"), c.before);
    EXPECT_EQ(tags::StripID3v1FromFile(file), c.result);
    EXPECT_EQ(FileBytes(file), c.after);
}

// 150 bytes are more than a block needs, so the case without a block fails for want of "TAG" and
// not for its length. The short file covers the other reason.
const Bytes StripAudio(150, 0x44);
const Bytes StripV1 = V1("T", Field("", 30), 0);

// The names become part of the gtest test names, so each has to be unique here and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ID3v1Strip, ::testing::Values(
    StripCase{"block", Cat({StripAudio, StripV1}), 0, StripAudio},
    StripCase{"lyrics_and_block", Cat({StripAudio, Lyrics("LYR00003abc"), StripV1}), 0, StripAudio},
    // "LYRICS200" without its "LYRICSBEGIN": the lyrics stay as data, the ID3v1 block still goes
    StripCase{"lyrics_without_begin", Cat({StripAudio, S("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx000010LYRICS200"), StripV1}), 0,
              Cat({StripAudio, S("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx000010LYRICS200")})},
    StripCase{"lyrics_size_not_a_number", Cat({StripAudio, S("LYRICSBEGIN00x0LYRICS200"), StripV1}), 0,
              Cat({StripAudio, S("LYRICSBEGIN00x0LYRICS200")})},
    StripCase{"no_block", StripAudio, 0xFFFF, StripAudio},
    StripCase{"short_file", S("TAG"), 0xFFFF, S("TAG")}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A field has five size digits and so holds at most 99999 bytes. The limit counts UTF-8 bytes, not
// characters.
TEST(ID3v1Save, Lyrics3FieldsLongerThanTheirSizeDigitsAreCutAtACharacter)
{
    struct TCase {
        QString Lyrics;
        QString Kept;
    };
    const TCase cases[] = {
        // 100002 bytes of UTF-8: 99999 bytes would split the first "é", the field ends before it
        {QString(99998, u'a') + QStringLiteral("\u00e9\u00e9"), QString(99998, u'a')},
        {QString(99999, u'a'), QString(99999, u'a')},   // exactly what the size digits hold
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lyrics.size());
        rtl::TMemoryStream s;
        Fill(s, Bytes(10, 0x11));
        tags::TID3v1Tag tag;
        tag.SetLyrics(c.Lyrics);
        // The Lyrics3 block has to be written first, because loading looks for the ID3v1 block in
        // the last 128 bytes and for the lyrics right before it.
        ASSERT_EQ(tag.LyricsTagSaveToStream(s), 0);
        ASSERT_EQ(tag.SaveToStream(s), 0);
        tags::TID3v1Tag back;
        ASSERT_EQ(back.LoadFromStream(s), 0);
        EXPECT_EQ(back.GetLyrics(), c.Kept);
        // The parts are LYRICSBEGIN, the IND field, the head of the LYR field, the text and the 15
        // closing bytes. The kept texts are plain ASCII, so their character count equals their
        // byte count: 99998 characters give 100043.
        EXPECT_EQ(back.FLyricsTagSize, 11u + 11 + 8 + uint32_t(c.Kept.size()) + 15);
    }
}
