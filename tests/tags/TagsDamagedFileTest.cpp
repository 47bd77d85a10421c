// tests/tags/TagsDamagedFileTest.cpp: saves through the tag front into files that real programs made
// and that were then damaged (boxes nested without end, sizes that lie, Ogg pages whose bytes were
// flipped, chunks whose size is short): each save is refused and leaves the file byte for byte as it
// was, or is saved and the file still decodes to the same audio (the md5 of ffmpeg's decoding), with the
// values mutagen reads kept.
#include "tags/Tags.h"

#include "app/engine/Metadata.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/Peers.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "tests/tags/TagTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

using namespace tagtest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The one interpreter for making the files, reading them through the peers and evaluating the
// checks. The path is absolute, so PATH does not choose it, and mutagen must be importable from
// this very interpreter; the fixture asks for that before it uses it. The scripts themselves start
// ffmpeg and ffprobe by their bare names, which PATH does resolve, while the C++ side takes ffmpeg
// from FfmpegPath().
const QString Python = u"/usr/bin/python3"_s;

// Makes every damaged file into the folder given: ffmpeg's outputs, tagged by mutagen where ffmpeg
// writes no such tag, then damaged in place.
const char* const MakeDamagedFiles = R"(
import struct, subprocess, sys, os
import mutagen, mutagen.id3, mutagen.mp4
out = sys.argv[1]
def ff(*a):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-fflags", "+bitexact"] + list(a), check=True)
p = lambda n: os.path.join(out, n)
def boxes(b, at, end):
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", b[at:at + 8])
        yield at, size, kind
        at += size
def find(b, at, end, path):
    for a, s, k in boxes(b, at, end):
        if k == path[0]:
            return (a, s) if len(path) == 1 else find(b, a + (12 if k == b"meta" else 8), a + s, path[1:])
def shift_offsets(b, by):
    a, s = find(b, 0, len(b), [b"moov", b"trak", b"mdia", b"minf", b"stbl", b"stco"])
    n = struct.unpack(">I", b[a + 12:a + 16])[0]
    for i in range(n):
        o = a + 16 + 4 * i
        b[o:o + 4] = struct.pack(">I", struct.unpack(">I", b[o:o + 4])[0] + by)
def edit(name, change):
    b = bytearray(open(p(name), "rb").read())
    change(b)
    open(p(name), "wb").write(b)
# MP4: a free-form atom of binary (implicit) type
ff("-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=T", p("blob.m4a"))
f = mutagen.mp4.MP4(p("blob.m4a"))
f["----:com.apple.iTunes:BLOB"] = [mutagen.mp4.MP4FreeForm(b"\x00\x01\x02", mutagen.mp4.AtomDataType.IMPLICIT)]
f.save()
# MP4: 200,000 nested trak boxes at the end of moov, which comes before mdat
ff("-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=T", p("deep.m4a"))
def nest(b):
    depth = 200000
    a, s = find(b, 0, len(b), [b"moov"])
    chain = b"".join(struct.pack(">I4s", 8 * (depth - i), b"trak") for i in range(depth))
    b[a:a + 4] = struct.pack(">I", s + len(chain))
    b[a + s:a + s] = chain
    shift_offsets(b, len(chain))
edit("deep.m4a", nest)
# MP4: dinf inside minf claims 0x7FFFFFFF bytes
ff("-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=T", p("dinf.m4a"))
def lie(b):
    a, s = find(b, 0, len(b), [b"moov", b"trak", b"mdia", b"minf", b"dinf"])
    b[a:a + 4] = struct.pack(">I", 0x7FFFFFFF)
edit("dinf.m4a", lie)
# MP4: one flipped size byte in the data atom of the title, which then claims the items behind it (an
# iTunSMPB among them, which ffmpeg's decoding goes by); and the same flip in the title's own size, which
# then runs past the item list
def tagged(name):
    ff("-c:a", "aac", "-movflags", "+faststart", p(name))
    f = mutagen.mp4.MP4(p(name))
    f["\xa9nam"] = ["Title"]; f["\xa9ART"] = ["Artist"]; f["\xa9alb"] = ["Album"]; f["\xa9day"] = ["2001"]
    f["----:com.apple.iTunes:iTunSMPB"] = [b" 00000000 00000840 000001CA 0000000000022C00 00000000 00000000 00000000"
                                           b" 00000000 00000000 00000000 00000000 00000000"]
    f.save()
def flip(path):
    def change(b):
        a, s = find(b, 0, len(b), path)
        b[a + 3] ^= 0x40
    return change
tagged("title-data.m4a"); edit("title-data.m4a", flip([b"moov", b"udta", b"meta", b"ilst", b"\xa9nam", b"data"]))
tagged("title-item.m4a"); edit("title-item.m4a", flip([b"moov", b"udta", b"meta", b"ilst", b"\xa9nam"]))
# MP4: udta a byte past the moov that holds it, mdat right behind moov (ffmpeg's free box between them
# put before moov, so that no offset changes)
ff("-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=T", "-metadata", "artist=A", p("udta-past.m4a"))
def past(b):
    a, s = find(b, 0, len(b), [b"moov", b"udta"])
    m, ms = find(b, 0, len(b), [b"moov"])
    f, fs = find(b, 0, len(b), [b"free"])
    assert a + s == m + ms == f and fs == 8
    b[a:a + 4] = struct.pack(">I", s + 1)
    b[m:f + fs] = b[f:f + fs] + b[m:f]
edit("udta-past.m4a", past)
# Ogg: bytes flipped in the body of an audio page near the end
def flip(b):
    pages, at = [], 0
    while at < len(b):
        assert b[at:at + 4] == b"OggS"
        n = b[at + 26]
        body = at + 27 + n
        size = sum(b[at + 27:body])
        pages.append((body, size))
        at = body + size
    body, size = pages[-3]
    for i in range(size // 2, size // 2 + 8): b[body + i] ^= 0x5A
for name, codec in (("flip.opus", ["-c:a", "libopus"]), ("flip.oga", ["-c:a", "flac", "-f", "ogg"]),
                    ("flip.ogg", ["-c:a", "libvorbis"]), ("flip-grow.opus", ["-c:a", "libopus"])):
    ff(*codec, "-metadata", "title=T", p(name))
    edit(name, flip)
# WAV, RF64, AIFF: the size of the last chunk 3 bytes short of its data
def short(kind, big=False, wide=False):
    def change(b):
        at = 12
        if wide: at = 20 + struct.unpack("<I", b[16:20])[0]
        while at + 8 <= len(b):
            k = bytes(b[at:at + 4])
            size = struct.unpack(">I" if big else "<I", b[at + 4:at + 8])[0]
            if k == b"data" and wide and size == 0xFFFFFFFF:
                size = struct.unpack("<Q", b[28:36])[0]
                if k == kind:
                    b[28:36] = struct.pack("<Q", size - 3)
                    return
            if k == kind:
                b[at + 4:at + 8] = struct.pack(">I" if big else "<I", size - 3)
                return
            at += 8 + size + (size & 1)
        raise Exception("no chunk " + str(kind))
    return change
def id3(name):
    f = mutagen.File(p(name))
    f.add_tags()
    f.tags.add(mutagen.id3.TIT2(encoding=3, text=["T"]))
    f.save()
ff("-metadata", "title=T", p("data-short.wav")); edit("data-short.wav", short(b"data"))
ff("-metadata", "title=T", p("id3-short.wav")); id3("id3-short.wav"); edit("id3-short.wav", short(b"id3 "))
ff("-rf64", "always", "-metadata", "title=T", p("data-short-rf64.wav")); edit("data-short-rf64.wav", short(b"data", wide=True))
ff(p("id3-short.aiff")); id3("id3-short.aiff"); edit("id3-short.aiff", short(b"ID3 ", big=True))
ff("-metadata", "title=T", p("ssnd-short.aiff")); edit("ssnd-short.aiff", short(b"SSND", big=True))
# ---- ID3v2 tags cut by the end of the file ----
# MP3: a 10-byte ID3v2 header claiming 2,048 bytes and nothing behind it (a cut download)
open(p("header-only.mp3"), "wb").write(b"ID3\x03\x00\x00\x00\x00\x10\x00")
# MP3: the header of an ID3v2 tag of an unknown version (5) in front of the audio
ff("-c:a", "libmp3lame", "-id3v2_version", "0", p("version5.mp3")); edit("version5.mp3", lambda b: b.__setitem__(slice(0, 0), b"ID3\x05\x00\x00\x00\x00\x00\x00"))
# AIFF and MP3: the tag (the AIFF's last chunk) cut by the end of the file inside its second picture
def jpeg(color):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "color=%s:s=64x64" % color, "-frames:v", "1",
                    p(color + ".jpg")], check=True)
    return open(p(color + ".jpg"), "rb").read()
def pictures(tags):
    tags.add(mutagen.id3.TIT2(encoding=3, text=["T"]))
    tags.add(mutagen.id3.APIC(encoding=3, mime="image/jpeg", type=3, desc="front", data=jpeg("red")))
    tags.add(mutagen.id3.APIC(encoding=3, mime="image/jpeg", type=4, desc="back", data=jpeg("blue")))
def cut_in_second_picture(b):
    at = b.rfind(b"APIC")
    del b[at + 10 + struct.unpack(">I", b[at + 4:at + 8])[0] // 2:]
ff(p("cut-apic.aiff")); f = mutagen.File(p("cut-apic.aiff")); f.add_tags(); pictures(f.tags); f.save()
edit("cut-apic.aiff", cut_in_second_picture)
t = mutagen.id3.ID3(); pictures(t); t.save(p("cut-apic.mp3"), v2_version=3)
edit("cut-apic.mp3", cut_in_second_picture)
# FLAC: the last block (padding) of a reserved type, or claiming more bytes than the file holds
def flac_last(change):
    def at_last(b):
        at = 4
        while not b[at] & 0x80: at += 4 + int.from_bytes(b[at + 1:at + 4], "big")
        change(b, at)
    return at_last
ff("-c:a", "flac", "-metadata", "title=T", p("reserved.flac")); edit("reserved.flac", flac_last(lambda b, at: b.__setitem__(at, 0xFE)))
ff("-c:a", "flac", "-metadata", "title=T", p("past.flac"))
edit("past.flac", flac_last(lambda b, at: b.__setitem__(slice(at + 1, at + 4), b"\xff\xff\xff")))
# WMA: the header object claims more bytes than the file holds
ff("-c:a", "wmav2", "-metadata", "title=T", p("header.wma"))
edit("header.wma", lambda b: b.__setitem__(slice(16, 24), struct.pack("<Q", len(b) + 1000)))
# ---- ID3v2 tags and FLAC blocks whose sizes lie ----
ff("-c:a", "libmp3lame", "-id3v2_version", "0", p("plain.mp3"))
mp3 = open(p("plain.mp3"), "rb").read()
def f3(fid, data, size=None): return fid + struct.pack(">IH", len(data) if size is None else size, 0) + data
def ss(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def t3(body, pad=0): return b"ID3\x03\x00\x00" + ss(len(body) + pad) + body + bytes(pad)
def put(name, data): open(p(name), "wb").write(data)
three = f3(b"TIT2", b"\x00Title") + f3(b"TPE1", b"\x00Artist") + f3(b"TALB", b"\x00Album")
rest = f3(b"TIPL", b"\x00mix\x00Mixer") + f3(b"TSSE", b"\x00Lavf") + f3(b"TXXX", b"\x00note\x00kept")
v1 = b"TAG" + b"piman".ljust(30, b"\0") + bytes(94) + b"\xff"
# a title declaring 24 bytes in a tag that holds 20 (the audio's first bytes behind it)
put("past-end.mp3", b"ID3\x03\x00\x00\x00\x00\x00\x1e" + b"TIT2\x00\x00\x00\x18\x00\x00\x00title" + bytes(14) + mp3)
# the title's size byte 06 made F9; a track of size 0 in front of other frames; a title of size 0 with an ID3v1 tag
put("flipped.mp3", t3(f3(b"TIT2", b"\x00Title", 0xF9) + three[16:]) + mp3)
put("zero-track.mp3", t3(three + f3(b"TRCK", b"\x0002/10", 0) + b"\x0002/10" + rest, 100) + mp3)
put("zero-title.mp3", t3(f3(b"TIT2", b"\x00piman/jzig", 0) + b"\x00piman/jzig" + three[16:], 100) + mp3 + v1)
# a tag size with a byte of 0x80 (masked, it claims 300 bytes of the audio: the Info frame), and a size of 0
tag = t3(three + rest, 64)
size = ss(len(tag) - 10 + 300)
put("size-80.mp3", tag[:6] + size[:3] + bytes([size[3] | 0x80]) + tag[10:] + mp3)
put("size-zero.mp3", tag[:6] + bytes(4) + tag[10:] + mp3)
# the damage in WAV and AIFF tag chunks, and empty tag chunks as some writers leave them
def chunked(name, kind, big, body):
    ff(p(name))
    b = bytearray(open(p(name), "rb").read())
    b += kind + struct.pack(">I" if big else "<I", len(body)) + body + bytes(len(body) & 1)
    b[4:8] = struct.pack(">I" if big else "<I", len(b) - 8)
    put(name, bytes(b))
zero_track = t3(three + f3(b"TRCK", b"\x0002/10", 0) + b"\x0002/10" + rest, 100)
chunked("zero-track.wav", b"id3 ", False, zero_track)
chunked("zero-track.aiff", b"ID3 ", True, zero_track)
chunked("empty-id3.wav", b"id3 ", False, b"")
chunked("empty-id3.aiff", b"ID3 ", True, b"")
# ---- well-formed ID3v2 tags that every peer reads whole ----
# TTA (20 s of noise, over 2 MB: "TTA1" and the format words behind it read as a frame header whose size
# fits) and AIFF ("FORM" and its size) behind a tag of a title, an artist and 100 bytes of padding
subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:a=0.3", "-ac", "2",
                "-c:a", "tta", p("plain.tta")], check=True)
ff(p("plain.aiff"))
kept = t3(f3(b"TIT2", b"\x00Kept title") + f3(b"TPE1", b"\x00Kept artist"), 100)
put("id3.tta", kept + open(p("plain.tta"), "rb").read())
put("id3-front.aiff", kept + open(p("plain.aiff"), "rb").read())
# a frame "Date" (an ID of lower-case letters) in front of the title and the artist
put("lower-case-id.mp3", t3(f3(b"Date", b"\x002010") + f3(b"TIT2", b"\x00Kept title") + f3(b"TPE1", b"\x00Kept artist"), 20) + mp3)
# 13 frames, then padding that holds two stray FF FB
thirteen = b"".join(f3(i, b"\x00" + v) for i, v in (
    (b"TIT2", b"Title"), (b"TPE1", b"Artist"), (b"TALB", b"Album"), (b"TCON", b"Rock"), (b"TRCK", b"3/12"), (b"TYER", b"2001"),
    (b"TCOM", b"Composer"), (b"TPE2", b"Band"), (b"TPOS", b"1/2"), (b"TBPM", b"120"), (b"TKEY", b"Am"), (b"TLAN", b"eng"),
    (b"TPUB", b"Label")))
put("stray-padding.mp3", t3(thirteen + bytes(20) + b"\xff\xfb" + bytes(20) + b"\xff\xfb" + bytes(20)) + mp3)
# a picture whose size runs 600 bytes past the tag's end into the audio; the same with the artist's frame
# behind it in the tag, which that size would take into the picture
picture = f3(b"APIC", b"\x00image/jpeg\x00\x03\x00" + jpeg("green"))
picture = picture[:4] + struct.pack(">I", len(picture) - 10 + 600) + picture[8:]
put("picture-past.mp3", t3(f3(b"TIT2", b"\x00Title") + picture) + mp3)
put("picture-over.mp3", t3(f3(b"TIT2", b"\x00Title") + picture + f3(b"TPE1", b"\x00Artist")) + mp3)
# ---- ID3v2.2 and 2.4 tags beside the 2.3 ones above, and extended headers and padding ----
def f2(fid, data, size=None): return fid + (len(data) if size is None else size).to_bytes(3, "big") + data
def f4(fid, data, size=None): return fid + ss(len(data) if size is None else size) + b"\x00\x00" + data
def tag(version, body, pad=0, flags=0): return b"ID3" + bytes([version, 0, flags]) + ss(len(body) + pad) + body + bytes(pad)
# a disc number whose size runs past the tag's end over the title (2.2: a 6-byte frame header)
put("v22-over.mp3", tag(2, f2(b"TP1", b"\x00Kept artist") + f2(b"TPA", b"\x004", 0x37) + f2(b"TT2", b"\x00Kept title"), 20) + mp3)
put("v24-over.mp3", tag(4, f4(b"TPE1", b"\x00Kept artist") + f4(b"TPOS", b"\x004", 0x37) + f4(b"TIT2", b"\x00Kept title"), 20) + mp3)
# a frame of a lower-case ID in front of the title and the artist
put("v22-lower-case-id.mp3", tag(2, f2(b"Dat", b"\x002010") + f2(b"TT2", b"\x00Kept title") + f2(b"TP1", b"\x00Kept artist"), 20) + mp3)
put("v24-lower-case-id.mp3", tag(4, f4(b"Date", b"\x002010") + f4(b"TIT2", b"\x00Kept title") + f4(b"TPE1", b"\x00Kept artist"), 20) + mp3)
# a 2.3 extended header whose size claims 1,000 bytes of a tag of 90
put("extended-past.mp3", tag(3, ss(1000) + bytes(6) + three, 20, 0x40) + mp3)
# 2.4: a comment of 200 characters (its size 205 reads as 333 plainly), then padding with a stray FF FB
# a frame whose size takes in exactly the next frame, the two read as one by the peers: a track "3" (UTF-16)
# that took the encoder, a year that took the length, a publisher's URL that took the lyrics, and in one tag
# a list of people, a play count and a user URL that took the frames behind them; the same in 2.2 and 2.4
def took(frame, fid, data, taken): return frame(fid, data, len(data) + len(taken)) + taken
u16 = lambda text: b"\x01\xff\xfe" + text.encode("utf-16-le") + b"\x00\x00"
put("track-took-encoder.mp3", t3(f3(b"TIT2", b"\x00Title") + took(f3, b"TRCK", u16("3"), f3(b"TENC", u16("Lavf"))) + f3(b"TPE1", b"\x00Artist"), 50) + mp3)
put("year-took-length.mp3", t3(f3(b"TIT2", b"\x00Title") + took(f3, b"TYER", b"\x002001", f3(b"TLEN", u16("3000"))) + f3(b"TPE1", b"\x00Artist"), 50) + mp3)
put("url-took-lyrics.mp3", t3(f3(b"TIT2", b"\x00Title") + took(f3, b"WPUB", b"http://x.example/", f3(b"USLT", b"\x00eng\x00Some lyrics")) +
                             f3(b"TPE1", b"\x00Artist"), 50) + mp3)
put("others-took.mp3", t3(f3(b"TIT2", b"\x00Title") + took(f3, b"TIPL", b"\x00mix\x00Mixer\x00", f3(b"TENC", b"\x00Lavf")) +
                          took(f3, b"PCNT", b"\x00\x00\x00\x07", f3(b"TLEN", b"\x003000")) +
                          took(f3, b"WXXX", b"\x00home\x00http://x.example/", f3(b"TCOP", b"\x002001 Label")) + f3(b"TPE1", b"\x00Artist"), 50) + mp3)
put("v22-track-took-encoder.mp3", tag(2, f2(b"TT2", b"\x00Title") + took(f2, b"TRK", b"\x003", f2(b"TEN", u16("Lavf"))) + f2(b"TP1", b"\x00Artist"), 50) + mp3)
put("v24-track-took-date.mp3", tag(4, f4(b"TIT2", b"\x00Title") + took(f4, b"TRCK", b"\x033\x00", f4(b"TDRC", b"\x032001-05-06")) +
                                   f4(b"TPE1", b"\x00Artist"), 50) + mp3)
# a picture in Latin-1 whose size took in the artist's frame (mutagen reads those bytes as the picture's);
# a title whose size took in the encoder's frame, with an ID3v1 tag behind it too; in 2.2, 2.3 and 2.4
def took_tags(frame, version, pic, tit, art, enc, picture):
    put("v%d-picture-took-artist.mp3" % version, tag(version, frame(tit, b"\x00Title") + took(frame, pic, picture, frame(art, b"\x00Artist")) +
                                                    frame(b"TALB" if version > 2 else b"TAL", b"\x00Album"), 50) + mp3)
    put("v%d-title-took-encoder.mp3" % version, tag(version, took(frame, tit, b"\x00Title", frame(enc, b"\x00Lavf")) + frame(art, b"\x00Artist"), 50) + mp3)
green = jpeg("green")
took_tags(f3, 3, b"APIC", b"TIT2", b"TPE1", b"TENC", b"\x00image/jpeg\x00\x03\x00" + green)
took_tags(f4, 4, b"APIC", b"TIT2", b"TPE1", b"TENC", b"\x00image/jpeg\x00\x03\x00" + green)
took_tags(f2, 2, b"PIC", b"TT2", b"TP1", b"TEN", b"\x00JPG\x03\x00" + green)
put("title-took-encoder-v1.mp3", open(p("v3-title-took-encoder.mp3"), "rb").read() + v1)
# a comment (2.3) and lyrics (2.4) whose sizes took in the encoder's frame, which mutagen reads as their text
put("comment-took-encoder.mp3", t3(f3(b"TIT2", b"\x00Title") + took(f3, b"COMM", b"\x00eng\x00Note", f3(b"TENC", b"\x00Lavf")) +
                                   f3(b"TPE1", b"\x00Artist"), 50) + mp3)
put("v4-lyrics-took-encoder.mp3", tag(4, f4(b"TIT2", b"\x00Title") + took(f4, b"USLT", b"\x00eng\x00Words", f4(b"TENC", b"\x00Lavf")) +
                                      f4(b"TPE1", b"\x00Artist"), 50) + mp3)
put("stray-comment.mp3", tag(4, f4(b"TIT2", b"\x00Title") + f4(b"COMM", b"\x00eng\x00" + b"c" * 200) + bytes(16) + b"\xff\xfb", 282) + mp3)
# an ID3v2 tag in front and an APEv2 tag at the end whose flags hold a bit of no meaning yet
def ape(items, flags):
    body = b"".join(struct.pack("<II", len(v), 0) + k + b"\x00" + v for k, v in items)
    blk = lambda f: b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), f) + bytes(8)
    return blk(0xA0000000 | flags) + body + blk(0x80000000 | flags)
put("ape-reserved.mp3", t3(f3(b"TIT2", b"\x00Title")) + mp3 + ape([(b"Title", b"Title"), (b"Artist", b"Artist")], 0x10))
# FLAC behind an ID3v2.4 header of 1,024 bytes of padding only; FLAC whose last block, the comments, says 0 bytes
ff("-c:a", "flac", "-metadata", "title=T", "-metadata", "artist=A", "-metadata", "album=B", p("id3-padding.flac"))
put("id3-padding.flac", b"ID3\x04\x00\x00\x00\x00\x08\x00" + bytes(1024) + open(p("id3-padding.flac"), "rb").read())
ff("-c:a", "flac", "-metadata", "title=T", "-metadata", "artist=A", "-metadata", "album=B", "-metadata", "genre=G",
   "-metadata", "date=2001", p("comments-zero.flac"))
b = open(p("comments-zero.flac"), "rb").read()
at, head = 4, b"fLaC"
while True:
    n = int.from_bytes(b[at + 1:at + 4], "big")
    if b[at] & 0x7F == 4: comments = b[at + 4:at + 4 + n]
    elif b[at] & 0x7F != 1: head += bytes([b[at] & 0x7F]) + b[at + 1:at + 4 + n]
    at += 4 + n
    if b[at - 4 - n] & 0x80: break
put("comments-zero.flac", head + b"\x84\x00\x00\x00" + comments + b[at:])
# DSF (which ffmpeg reads but does not write): 2 channels, one block each; the file size in its header 3
# bytes short, so that a tag put at that end would go into the sound data
fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, 2, 2822400, 1, 4096 * 8, 4096, 0)
data = b"data" + struct.pack("<Q", 12 + 8192) + bytes(range(256)) * 32
dsf = b"DSD " + struct.pack("<QQQ", 28, 28 + len(fmt) + len(data) - 3, 0) + fmt + data
open(p("total-short.dsf"), "wb").write(dsf)
)";

// Damaged files whose saves must write all or nothing, made into the same folder: Ogg FLAC whose block
// lengths disagree with their packets; a file of two formats where the second writer would refuse; a
// FLAC comment in Latin-1.
const char* const MakeWholeOrNothingFiles = R"(
import struct, subprocess, sys, os
out = sys.argv[1]
p = lambda n: os.path.join(out, n)
def ff(name, *a):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=5", "-fflags", "+bitexact"]
                   + list(a) + [p(name)], check=True)
def crc(page):
    r = 0
    for byte in page:
        r ^= byte << 24
        for _ in range(8): r = ((r << 1) ^ 0x04C11DB7 if r & 0x80000000 else r << 1) & 0xFFFFFFFF
    return r
def pages(b):
    at = 0
    while at < len(b):
        n = b[at + 26]
        end = at + 27 + n + sum(b[at + 27:at + 27 + n])
        yield at, end
        at = end
def ogg_edit(name, index, change):
    b = bytearray(open(p(name), "rb").read())
    at, end = list(pages(b))[index]
    change(b, at + 27 + b[at + 26])
    b[at + 22:at + 26] = bytes(4)
    b[at + 22:at + 26] = struct.pack("<I", crc(b[at:end]))
    open(p(name), "wb").write(b)
def v1(title):
    return b"TAG" + title.ljust(30, b"\0") + b"v1 artist".ljust(30, b"\0") + bytes(62) + b"\x00\x05\xff"
# Ogg FLAC: the comment block (last, in page 1) one byte longer than its packet
ff("long-comment.oga", "-c:a", "flac", "-f", "ogg", "-metadata", "title=Kept title", "-metadata", "artist=Kept artist")
def longer(b, at):
    assert b[at] == 0x84
    b[at + 1:at + 4] = (int.from_bytes(b[at + 1:at + 4], "big") + 1).to_bytes(3, "big")
ogg_edit("long-comment.oga", 1, longer)
# WavPack with an APEv2 tag whose footer counts one item more, and an ID3v1 tag behind it
ff("ape-count.wv", "-c:a", "wavpack", "-metadata", "title=Kept title", "-metadata", "artist=Kept artist")
b = bytearray(open(p("ape-count.wv"), "rb").read())
assert b[-32:-24] == b"APETAGEX"
b[-16:-12] = struct.pack("<I", struct.unpack("<I", b[-16:-12])[0] + 1)
open(p("ape-count.wv"), "wb").write(bytes(b) + v1(b"v1 title"))
# the same under a name of no extension: the ID3v1 writer and the content's APEv2 writer are the only two
open(p("ape-count-v1"), "wb").write(bytes(b) + v1(b"v1 title"))
# MP4 and WMA files of the table above with an ID3v1 tag behind: their writers refuse them as they write
for name in ("dinf.m4a", "header.wma"):
    stem, ext = name.split(".")
    open(p(stem + "-v1." + ext), "wb").write(open(p(name), "rb").read() + v1(b"v1 title"))
# an MP4 whose moov box is named otherwise (no tag read from it), an ID3v1 tag behind
ff("no-moov-v1.m4a", "-c:a", "aac", "-metadata", "title=Kept title")
b = bytearray(open(p("no-moov-v1.m4a"), "rb").read())
at = b.index(b"moov")
b[at:at + 4] = b"mooX"
open(p("no-moov-v1.m4a"), "wb").write(bytes(b) + v1(b"v1 title"))
# FLAC whose last block is of a reserved type, with an ID3v1 tag behind the audio
ff("reserved-v1.flac", "-c:a", "flac", "-metadata", "title=T")
b = bytearray(open(p("reserved-v1.flac"), "rb").read())
at = 4
while not b[at] & 0x80: at += 4 + int.from_bytes(b[at + 1:at + 4], "big")
b[at] = 0xFE
open(p("reserved-v1.flac"), "wb").write(bytes(b) + v1(b"v1 title"))
# MP3s of the table above with an ID3v1 tag behind: an ID3v2 size byte of 0x80 (the tag tells no end), an
# ID3v2 header of version 5
for name in ("size-80", "version5"):
    open(p(name + "-v1.mp3"), "wb").write(open(p(name + ".mp3"), "rb").read() + v1(b"v1 title"))
# FLAC with an artist in Latin-1 (an old tagger's), beside a title and an album in UTF-8
ff("latin1.flac", "-c:a", "flac")
b = open(p("latin1.flac"), "rb").read()
at, blocks = 4, []
while True:
    n = int.from_bytes(b[at + 1:at + 4], "big")
    blocks.append((b[at] & 0x7F, b[at + 4:at + 4 + n]))
    last = b[at] & 0x80
    at += 4 + n
    if last: break
vendor = b"Lavf"
items = [b"TITLE=Kept title", b"ARTIST=Caf\xe9 Artist", "ALBUM=Caf\u00e9 Album".encode()]
vc = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(items)) + b"".join(struct.pack("<I", len(i)) + i for i in items)
kept = [(t, d) for t, d in blocks if t not in (1, 4)] + [(4, vc), (1, bytes(1024))]
head = b"fLaC" + b"".join(bytes([t | (0x80 if k == len(kept) - 1 else 0)]) + len(d).to_bytes(3, "big") + d for k, (t, d) in enumerate(kept))
open(p("latin1.flac"), "wb").write(head + b[at:])
# Ogg Vorbis with the same artist
ff("latin1.ogg", "-c:a", "libvorbis", "-metadata", "title=Kept title", "-metadata", "artist=CafX Artist")
def latin1(b, at):
    i = b.index(b"CafX", at)
    b[i + 3] = 0xE9
ogg_edit("latin1.ogg", 1, latin1)
)";

// What a check has: mutagen's reading `f`, the types of the top-level boxes but free ones `tops()` (a free
// box behind moov may become its padding), the warnings ffprobe gives `warnings()` ("Broken file, trak/mdat
// not at top-level"), the bytes of the file saved `saved()` and of the file before `unsaved()`, and the
// first frame of an ID in an ID3v2.3 or 2.4 tag's bytes, header and all, `frame(b, id)`.
const char* const CheckPrelude = R"(
import struct, subprocess, sys, mutagen
try: f = mutagen.File(sys.argv[1])
except mutagen.MutagenError: f = None   # an ID3v2 tag in front of a stream mutagen takes for MPEG
def tops():
    b, at, kinds = open(sys.argv[1], "rb").read(), 0, []
    while at + 8 <= len(b) and struct.unpack(">I", b[at:at + 4])[0] >= 8:
        if b[at + 4:at + 8] != b"free": kinds.append(b[at + 4:at + 8])
        at += struct.unpack(">I", b[at:at + 4])[0]
    return kinds
warnings = lambda: subprocess.run(["ffprobe", "-v", "warning", sys.argv[1]], capture_output=True, text=True).stderr
def frame(b, fid):
    at, end = 10, 10 + (b[6] << 21 | b[7] << 14 | b[8] << 7 | b[9])
    while at + 10 <= end and b[at:at + 4] != bytes(4):
        size = struct.unpack(">I", b[at + 4:at + 8])[0] if b[3] == 3 else b[at + 4] << 21 | b[at + 5] << 14 | b[at + 6] << 7 | b[at + 7]
        if b[at:at + 4] == fid: return b[at:at + 10 + size]
        at += 10 + size
saved = lambda: open(sys.argv[1], "rb").read()
unsaved = lambda: open(sys.argv[1].replace("/saved-", "/"), "rb").read()
)";

// Refused: any code but success, and the file as it was.
constexpr int Refused = -1;
// The check of a save that must keep every value the peers read before it: each of mutagen's lines and
// each of ffprobe's tags is read after it as well (names compared as the peers compare them, without case).
const char* const Kept = "kept";
// Prints one line per value, in a form the test can compare as plain strings: "mutagen:
// TIT2=Title" from mutagen's pprint and "ffprobe: title = Title" from ffprobe's JSON. The word in
// front keeps the two peers apart, so a value that only one of them still reads counts as lost.
// Bytes that are not UTF-8, such as the Latin-1 artist, are replaced while decoding ffprobe's
// output instead of stopping the script, and check=True turns a failing ffprobe into a failing
// script, which the test then reports.
const char* const PeerValues = R"(
import json, subprocess, sys, mutagen, mutagen.id3
try: tags = getattr(mutagen.File(sys.argv[1]), "tags", None)
except mutagen.MutagenError: tags = mutagen.id3.ID3(sys.argv[1])   # an ID3v2 tag in front of a stream mutagen takes for MPEG
for line in (tags.pprint().splitlines() if tags is not None else []): print("mutagen:", line)
out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "json", sys.argv[1]],
                     capture_output=True, text=True, errors="replace", check=True).stdout
for k, v in sorted(json.loads(out).get("format", {}).get("tags", {}).items()): print("ffprobe:", k, "=", v)
)";

// One row is one save of one file. The rows are plain aggregates of pointers to string literals,
// filled by position, so GoogleTest can copy them freely, and a new field must go behind the
// others or every row shifts. Audio stands last because it is the one field with a default, which
// most rows leave out. TitleLength decides what is done to the file, Result what the save must
// return, and Check what must be readable afterwards; a row that expects a refusal leaves Check
// empty, since the test ends before it would be used.
struct TDamagedFile {
    // The name of a file in the folder that the two scripts fill, so one of them must write it
    // under exactly this name. The names are ASCII, which lets QLatin1String turn them into paths,
    // and the GoogleTest case name is built from the same string. The extension, or its absence as
    // in "ape-count-v1", is part of the case and is carried over into the copy.
    const char* File;
    // Used in failure messages and by PrintTo alone; no branch of the test depends on it, so its
    // wording can change freely.
    const char* Damage;
    // The length picks how far the save has to move other data. In udta-past.m4a the free box is 8
    // bytes long, so 3000 characters push mdat back and the chunk offsets have to follow. An Ogg
    // page holds at most 255 segments of 255 bytes, 65,025 in all, so a title of 70000 cannot fit
    // into one page and the pages behind it get new numbers. Rows with 1 or 5 only need the tag to
    // differ from what was read.
    int TitleLength;     // 0: an unchanged save; else the save sets a title of that many characters
    // A real code is compared for equality, so the row also fixes the reason for a refusal.
    // Refused is a marker and not a code to be returned: it asks only that the save does not
    // succeed, for rows where the exact code is left open.
    int Result;          // what the save must give (trcSuccess, a code, or Refused)
    // Either Kept, which compares the peers' readings before and after the save, or Python source
    // that must be true of the saved file. The literals are not raw strings, so a backslash meant
    // for Python is doubled: '\\xa9nam' here arrives as '\xa9nam' there. A row with Audio false
    // gets the short prelude and can use tags and sys.argv[1], but not tops(), warnings(),
    // frame(), saved() or unsaved().
    const char* Check;   // where saved: a Python expression on mutagen's reading `f` of the file (`tags`: its
                         // tags, or its ID3v2 tag where mutagen knows no file of no audio), or ""
    bool Audio = true;   // the file holds audio ffmpeg decodes (a cut download may hold none)
};

// GoogleTest finds this overload by argument-dependent lookup when it shows a case's parameter,
// which is why it has to stay in the same namespace as TDamagedFile; without it the struct would
// be shown as raw bytes. A row prints as, for example, "flip.oga (bytes flipped in an Ogg FLAC
// page near the end)".
void PrintTo(const TDamagedFile& Case, std::ostream* Os) { *Os << Case.File << " (" << Case.Damage << ")"; }

// The first picture whole and the one cut short gone, the title kept or set.
const char* const WholeFirstPicture = "[(p.desc, p.data[-2:]) for p in tags.getall('APIC')] == [('back', b'\\xff\\xd9')] and "
                                      "tags['TIT2'] in (['T'], ['LLLLL'])";

// A file may have two rows, one with TitleLength 0 and one above 0, because CaseName tells rows of
// one file apart only by that; two titled rows of one file would get the same case name. A number
// behind stray-comment.mp3: its comment of 205 bytes has the size bytes 01 4D, which read plainly
// are 333. The title's frame takes 16 bytes, so a plain reading ends at 16 + 10 + 333 = 359, still
// inside the 531 bytes of the tag, in its zeros: both readings fit, and only the syncsafe one is
// right.
const TDamagedFile DamagedFiles[] = {
    {"blob.m4a", "a free-form atom of binary (implicit) type", 0, tags::trcSuccess,
     "f.tags['----:com.apple.iTunes:BLOB'] == [b'\\x00\\x01\\x02'] and "
     "f.tags['----:com.apple.iTunes:BLOB'][0].dataformat == 0"},
    {"deep.m4a", "200,000 trak boxes nested in moov, which comes before mdat", 3000, tags::trcCorrupt, ""},
    {"dinf.m4a", "dinf inside minf claims 0x7FFFFFFF bytes, before stbl", 3000, tags::trcCorrupt, ""},
    {"title-data.m4a", "a flipped size byte in the title's data atom", 0, tags::trcSuccess,
     "f['\\xa9ART'] == ['Artist'] and f['\\xa9alb'] == ['Album'] and f['\\xa9day'] == ['2001'] and "
     "'00000840' in str(f['----:com.apple.iTunes:iTunSMPB'][0]) and '\\xa9nam' not in f.tags and len(f.tags) == 4"},
    {"title-data.m4a", "a flipped size byte in the title's data atom, a title set", 100, tags::trcSuccess,
     "f['\\xa9ART'] == ['Artist'] and f['\\xa9alb'] == ['Album'] and f['\\xa9day'] == ['2001'] and "
     "'00000840' in str(f['----:com.apple.iTunes:iTunSMPB'][0]) and len(f['\\xa9nam'][0]) == 100 and len(f.tags) == 5"},
    {"title-item.m4a", "a flipped size byte in the title item, past the item list", 100, tags::trcCorrupt, ""},
    {"udta-past.m4a", "udta a byte past its moov, mdat behind", 0, tags::trcSuccess,
     "f['\\xa9nam'] == ['T'] and f['\\xa9ART'] == ['A'] and tops() == [b'ftyp', b'moov', b'mdat'] and not warnings()"},
    {"udta-past.m4a", "udta a byte past its moov, a title that moves the rest", 3000, tags::trcSuccess,
     "len(f['\\xa9nam'][0]) == 3000 and f['\\xa9ART'] == ['A'] and tops() == [b'ftyp', b'moov', b'mdat'] and not warnings()"},
    {"flip.opus", "bytes flipped in an Opus page near the end", 100, tags::trcSuccess, "len(f.tags['title'][0]) == 100"},
    {"flip.oga", "bytes flipped in an Ogg FLAC page near the end", 0, tags::trcSuccess, "f.tags['title'] == ['T']"},
    {"flip.ogg", "bytes flipped in a Vorbis page near the end", 100, tags::trcSuccess, "len(f.tags['title'][0]) == 100"},
    {"flip-grow.opus", "bytes flipped in an Opus page, a title that adds pages before it", 70000, tags::trcSuccess,
     "len(f.tags['title'][0]) == 70000"},
    {"data-short.wav", "WAV data chunk 3 bytes short, with INFO", 0, Refused, ""},
    {"id3-short.wav", "WAV id3 chunk 3 bytes short", 0, Refused, ""},
    {"data-short-rf64.wav", "RF64 data size in ds64 3 bytes short", 0, Refused, ""},
    {"id3-short.aiff", "AIFF ID3 chunk 3 bytes short", 0, Refused, ""},
    {"ssnd-short.aiff", "AIFF SSND chunk 3 bytes short", 1, Refused, ""},
    {"total-short.dsf", "DSF file size 3 bytes short of its data", 1, Refused, ""},
    // ID3v2 tags cut by the end of the file: an unchanged save of what holds no frame changes nothing; a
    // picture cut short is no picture, and is not written back as one.
    {"header-only.mp3", "a 10-byte ID3v2 header and nothing behind it", 0, Refused, "", false},
    {"header-only.mp3", "a 10-byte ID3v2 header and nothing behind it", 5, tags::trcSuccess, "tags['TIT2'] == ['LLLLL']", false},
    {"version5.mp3", "the header of an ID3v2 tag of version 5 before the audio", 0, Refused, ""},
    {"cut-apic.aiff", "AIFF ID3 chunk cut inside its second picture", 0, tags::trcSuccess, WholeFirstPicture},
    {"cut-apic.aiff", "AIFF ID3 chunk cut inside its second picture", 5, tags::trcSuccess, WholeFirstPicture},
    {"cut-apic.mp3", "an MP3's tag cut inside its second picture", 5, tags::trcSuccess, WholeFirstPicture, false},
    {"reserved.flac", "FLAC block of a reserved type before the audio", 1, tags::trcCorrupt, ""},
    {"past.flac", "FLAC padding claims more bytes than the file holds", 0, tags::trcCorrupt, ""},
    {"header.wma", "WMA header object claims more bytes than the file holds", 1, tags::trcCorrupt, ""},
    // ID3v2 sizes that lie: a frame past the tag's end ends there, as the peers read it; a walk that stops
    // with frames behind the stop, or a tag whose frames go on behind its end, is not rewritten.
    {"past-end.mp3", "a title declaring 24 bytes in a tag that holds 20", 0, tags::trcSuccess, Kept},
    {"past-end.mp3", "a title declaring 24 bytes in a tag that holds 20", 5, tags::trcSuccess, "f['TIT2'] == ['LLLLL']"},
    {"flipped.mp3", "the title's size byte 06 made F9", 0, tags::trcCorrupt, ""},
    {"zero-track.mp3", "a track of size 0 in front of four frames", 0, tags::trcCorrupt, ""},
    {"zero-title.mp3", "a title of size 0 first, an ID3v1 tag behind", 0, tags::trcCorrupt, ""},
    {"size-80.mp3", "a tag size byte of 0x80, claiming the Info frame", 0, tags::trcCorrupt, ""},
    {"size-80.mp3", "a tag size byte of 0x80, claiming the Info frame", 5, tags::trcCorrupt, ""},
    {"size-zero.mp3", "a tag size of 0 in front of its frames", 0, tags::trcCorrupt, ""},
    {"zero-track.wav", "a track of size 0 in a WAV id3 chunk", 0, tags::trcCorrupt, ""},
    {"zero-track.aiff", "a track of size 0 in an AIFF ID3 chunk", 0, tags::trcCorrupt, ""},
    // The same in ID3v2.2 and 2.4 tags, an extended header that claims more than the tag holds, and a
    // size some writers put plainly into a 2.4 frame that padding with a stray byte does not make plain.
    {"v22-over.mp3", "a 2.2 disc number whose size runs past the tag's end over the title", 0, tags::trcCorrupt, ""},
    {"v22-over.mp3", "a 2.2 disc number whose size runs past the tag's end over the title", 5, tags::trcCorrupt, ""},
    {"v24-over.mp3", "a 2.4 disc number whose size runs past the tag's end over the title", 0, tags::trcCorrupt, ""},
    {"v22-lower-case-id.mp3", "a 2.2 frame 'Dat' in front of the title and the artist", 0, tags::trcSuccess, Kept},
    {"v24-lower-case-id.mp3", "a 2.4 frame 'Date' in front of the title and the artist", 5, tags::trcSuccess, Kept},
    {"extended-past.mp3", "a 2.3 extended header claiming 1,000 bytes of a tag of 79", 0, tags::trcCorrupt, ""},
    {"extended-past.mp3", "a 2.3 extended header claiming 1,000 bytes of a tag of 79", 5, tags::trcCorrupt, ""},
    {"stray-comment.mp3", "a 2.4 comment of 200 characters, then padding with a stray FF FB", 0, tags::trcSuccess, Kept},
    {"stray-comment.mp3", "a 2.4 comment of 200 characters, then padding with a stray FF FB", 5, tags::trcSuccess, Kept},
    // a frame whose size took in the next frame, unchanged, stays as it was read
    {"track-took-encoder.mp3", "a track '3' whose size took in the encoder's frame", 0, tags::trcSuccess, Kept},
    {"track-took-encoder.mp3", "a track '3' whose size took in the encoder's frame", 5, tags::trcSuccess, Kept},
    {"year-took-length.mp3", "a year whose size took in the length's frame", 0, tags::trcSuccess, Kept},
    // (mutagen reads the URL up to its first zero; the bytes behind it go back as they were, not as line breaks)
    {"url-took-lyrics.mp3", "a publisher's URL whose size took in the lyrics' frame", 0, tags::trcSuccess,
     "tags['WPUB'].url == 'http://x.example/USLT' and tags['TIT2'] == ['Title'] and tags['TPE1'] == ['Artist']"},
    {"url-took-lyrics.mp3", "a publisher's URL whose size took in the lyrics' frame", 5, tags::trcSuccess,
     "tags['WPUB'].url == 'http://x.example/USLT' and tags['TIT2'] == ['LLLLL'] and tags['TPE1'] == ['Artist']"},
    {"others-took.mp3", "a list of people, a play count and a user URL whose sizes took in the next frames", 0, tags::trcSuccess,
     "['Lavf', ''] in tags['TIPL'].people and tags['PCNT'].count == 9742295860624258408739928390828568624 and "
     "tags.getall('WXXX')[0].url == 'http://x.example/TCOP' and open(sys.argv[1], 'rb').read().count(b'\\x002001 Label') == 1"},
    {"others-took.mp3", "a list of people, a play count and a user URL whose sizes took in the next frames", 5, tags::trcSuccess, Kept},
    {"v22-track-took-encoder.mp3", "a 2.2 track '3' whose size took in the encoder's frame", 0, tags::trcSuccess, Kept},
    // a picture in Latin-1 whose size took in the next frame, unchanged, stays as it was read (a 2.2 one is
    // written as 2.3, the bytes it took in with it)
    {"v3-picture-took-artist.mp3", "a picture in Latin-1 whose size took in the artist's frame", 0, tags::trcSuccess, "saved() == unsaved()"},
    {"v3-picture-took-artist.mp3", "a picture in Latin-1 whose size took in the artist's frame", 5, tags::trcSuccess,
     "frame(saved(), b'APIC') == frame(unsaved(), b'APIC') and tags['TIT2'] == ['LLLLL']"},
    {"v4-picture-took-artist.mp3", "a 2.4 picture in Latin-1 whose size took in the artist's frame", 0, tags::trcSuccess, "saved() == unsaved()"},
    {"v2-picture-took-artist.mp3", "a 2.2 picture whose size took in the artist's frame", 5, tags::trcSuccess, Kept},
    {"comment-took-encoder.mp3", "a comment whose size took in the encoder's frame", 5, tags::trcSuccess, Kept},
    {"v4-lyrics-took-encoder.mp3", "2.4 lyrics whose size took in the encoder's frame", 5, tags::trcSuccess, Kept},
    // a title whose size took in the next frame: set, the frame it took in would be lost; the save is refused
    {"v3-title-took-encoder.mp3", "a title whose size took in the encoder's frame", 0, tags::trcSuccess, Kept},
    {"v3-title-took-encoder.mp3", "a title whose size took in the encoder's frame", 5, tags::trcCorrupt, ""},
    {"v2-title-took-encoder.mp3", "a 2.2 title whose size took in the encoder's frame", 5, tags::trcCorrupt, ""},
    {"v4-title-took-encoder.mp3", "a 2.4 title whose size took in the encoder's frame", 5, tags::trcCorrupt, ""},
    {"title-took-encoder-v1.mp3", "a title whose size took in the encoder's frame, an ID3v1 tag behind", 5, tags::trcCorrupt, ""},
    {"v24-track-took-date.mp3", "a 2.4 track '3' whose size took in the date's frame", 0, tags::trcSuccess, Kept},
    // Well-formed tags every peer reads whole are saved, unchanged or titled: a stream behind the tag whose
    // own header reads as a frame's, a frame of an ID none of ours (written back as read), padding that
    // holds stray bytes; a picture past the tag's end keeps what the tag holds of it.
    {"id3.tta", "a TTA behind an ID3v2.3 tag", 0, tags::trcSuccess, Kept},
    {"id3.tta", "a TTA behind an ID3v2.3 tag", 5, tags::trcSuccess, Kept},
    {"id3-front.aiff", "an AIFF behind an ID3v2.3 tag", 0, tags::trcSuccess, Kept},
    {"id3-front.aiff", "an AIFF behind an ID3v2.3 tag", 5, tags::trcSuccess, Kept},
    {"lower-case-id.mp3", "a frame 'Date' in front of the title and the artist", 0, tags::trcSuccess, Kept},
    {"lower-case-id.mp3", "a frame 'Date' in front of the title and the artist", 5, tags::trcSuccess,
     "tags['TIT2'] == ['LLLLL'] and tags['TPE1'] == ['Kept artist'] and "
     "b'Date\\x00\\x00\\x00\\x05\\x00\\x00\\x002010' in open(sys.argv[1], 'rb').read()"},
    {"stray-padding.mp3", "13 frames, then padding that holds two stray FF FB", 0, tags::trcSuccess, Kept},
    {"stray-padding.mp3", "13 frames, then padding that holds two stray FF FB", 5, tags::trcSuccess, Kept},
    {"picture-past.mp3", "a picture whose size runs 600 bytes past the tag's end", 5, tags::trcSuccess, Kept},
    // one format of the file refused fails the save, though another would take the title
    {"ape-reserved.mp3", "an ID3v2 tag and an APEv2 tag whose flags hold a bit of no meaning", 5, Refused, ""},
    // an empty tag chunk takes the tag: never a second chunk behind it
    {"empty-id3.wav", "an empty id3 chunk", 5, tags::trcSuccess, "f.tags['TIT2'] == ['LLLLL'] and open(sys.argv[1], 'rb').read().count(b'id3 ') == 1"},
    {"empty-id3.aiff", "an empty ID3 chunk", 5, tags::trcSuccess, "f.tags['TIT2'] == ['LLLLL'] and open(sys.argv[1], 'rb').read().count(b'ID3 ') == 1"},
    // FLAC: a header of padding only in front is no failure of the save that wrote the blocks; a comment
    // block of length 0 with its comments behind it is not rewritten
    {"id3-padding.flac", "an ID3v2.4 header of 1,024 bytes of padding in front", 0, tags::trcSuccess, Kept},
    {"comments-zero.flac", "the comment block, last, says 0 bytes", 0, tags::trcCorrupt, ""},
};

// The artist by its Latin-1 bytes, the title kept or set.
const char* const Latin1ArtistKept = "b'=Caf\\xe9 Artist' in open(sys.argv[1], 'rb').read() and "
                                     "f.tags['title'] in (['Kept title'], ['LLLLL'])";

// A save writes every format it calls or none: a length that does not end at its packet's end is damage,
// a writer that would refuse refuses before another has written (titled, as an unchanged save writes the
// ID3v1 block as it was), and a comment that is not UTF-8 is kept.
const TDamagedFile WholeOrNothingFiles[] = {
    {"long-comment.oga", "Ogg FLAC: the comment block a byte longer than its packet", 0, tags::trcCorrupt, ""},
    {"long-comment.oga", "Ogg FLAC: the comment block a byte longer than its packet", 5, tags::trcCorrupt, ""},
    {"ape-count.wv", "WavPack: an APEv2 footer counting an item more, an ID3v1 tag behind", 5, Refused, ""},
    {"ape-count-v1", "WavPack of no extension: an APEv2 footer counting an item more, an ID3v1 tag behind", 5, Refused, ""},
    {"reserved-v1.flac", "FLAC block of a reserved type, an ID3v1 tag behind the audio", 5, Refused, ""},
    {"dinf-v1.m4a", "MP4: dinf claims 0x7FFFFFFF bytes, an ID3v1 tag behind", 5, Refused, ""},
    {"no-moov-v1.m4a", "MP4: the moov box named otherwise (no audio to decode), an ID3v1 tag behind", 5, Refused, "", false},
    {"header-v1.wma", "WMA: the header object claims more than the file holds, an ID3v1 tag behind", 5, Refused, ""},
    {"version5-v1.mp3", "an ID3v2 header of version 5, an ID3v1 tag behind", 5, Refused, ""},
    {"latin1.flac", "FLAC: an artist in Latin-1", 0, tags::trcSuccess, Kept},
    {"latin1.flac", "FLAC: an artist in Latin-1", 5, tags::trcSuccess, Latin1ArtistKept},
    {"latin1.ogg", "Ogg Vorbis: an artist in Latin-1", 0, tags::trcSuccess, Latin1ArtistKept},
    {"latin1.ogg", "Ogg Vorbis: an artist in Latin-1", 5, tags::trcSuccess, Latin1ArtistKept},
};

// Shared by the table-driven test and the plain TEST_F tests below. GoogleTest treats each
// instantiation and the group of TEST_F tests as a suite of its own, so the suite set-up and
// tear-down run for each of the three, and the files are made anew each time. The TEST_F tests
// have no parameter and must not call GetParam(). Tests share the folder, so they leave the files
// the scripts made as they are and write to copies or new outputs under prefixed names.
class TagsDamagedFile : public ::testing::TestWithParam<TDamagedFile> {
protected:
    // Makes the files once for a whole suite, because the scripts start ffmpeg dozens of times,
    // far too slow to repeat for each case. It asserts nothing itself: the outcome is kept in
    // Made, and SetUp turns a failed script into a failure of each test that would have needed the
    // files.
    static void SetUpTestSuite()
    {
        // Where mutagen or ffmpeg is missing, nothing is made and both pointers stay null. SetUp
        // asks for the same tools again for each test, so the absence is dealt with there and the
        // null pointers are not followed.
        if (!testing_support::MissingTool(Python, u"import mutagen"_s).isEmpty() || testing_support::FfmpegPath().isEmpty())
            return;
        // Plain pointers, because suite-level members are static and the folder should live
        // exactly as long as the suite: created here, deleted in TearDownTestSuite, and not left
        // to the end of the process.
        Dir = new testing_support::TempDir;
        // With -c the script's text is itself an argument, so inside Python sys.argv[0] is "-c"
        // and sys.argv[1] is the folder. The script is a raw C++ string, so an escape such as
        // b"\x00" reaches Python unchanged and is resolved there.
        Made = new testing_support::TRunResult(
            testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(MakeDamagedFiles), Dir->QPath()}));
        // The order matters: the second script opens dinf.m4a, header.wma, size-80.mp3 and
        // version5.mp3, which the first one wrote, and puts an ID3v1 tag behind each. It is
        // skipped when the first has failed, so Made then still describes that first failure
        // rather than the missing files that would follow from it.
        if (Made->Ok())
            *Made = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(MakeWholeOrNothingFiles), Dir->QPath()});
    }

    // Runs at the end of each suite of this class. The pointers go back to null because the next
    // suite starts from the same statics: if its set-up returned early, SetUp would otherwise look
    // at deleted objects. Deleting a null pointer does nothing, so this also holds where no files
    // were made.
    static void TearDownTestSuite()
    {
        delete Made;
        Made = nullptr;
        delete Dir;
        Dir = nullptr;
    }

    // Runs before each test, parameterised or not. A fatal failure here keeps the test body from
    // running, so the bodies can use Dir without asking whether it is null.
    void SetUp() override
    {
        // The two requirements come before the assertion on Made. Where a tool is missing Made is
        // null, and the assertion would fail with an empty message that names no cause.
        TW_REQUIRE_TOOL(Python, u"import mutagen"_s);
        TW_REQUIRE_FIXTURES();
        // Ok() is asked only when Made is not null, and so is Describe() for the message. One
        // failed script, the first or the second, fails every test of the suite, because files of
        // both may be missing or half finished then.
        ASSERT_TRUE(Made && Made->Ok()) << (Made ? Made->Describe() : std::string());
    }

    // Owned by the suite and null outside it. Holds the damaged originals, the JPEG pictures that
    // a check below compares with, and the tests' own copies and outputs.
    static testing_support::TempDir* Dir;
    // The result of the last script that ran: the first one's if that failed, else the second
    // one's. Null means that no script was started.
    static testing_support::TRunResult* Made;
};

testing_support::TempDir* TagsDamagedFile::Dir = nullptr;
testing_support::TRunResult* TagsDamagedFile::Made = nullptr;

// Copies the damaged file, notes its bytes, its decoded audio and, for Kept, the peers' values,
// then loads, perhaps titles, and saves the copy. What follows is chosen by the code the save
// returned and not by the one the row expects: a save that succeeds against expectation is still
// checked for its audio, and one that refuses against expectation is still checked for having
// changed nothing. So a wrong code and a damaged file show up as two separate failures.
TEST_P(TagsDamagedFile, IsRefusedAndUntouchedOrSavedAndDecodesTheSame)
{
    const TDamagedFile& c = GetParam();
    // The prefix is tied to CheckPrelude: unsaved() finds the original by taking "/saved-" out of
    // the path, as from "saved-v3-picture-took-artist.mp3" back to "v3-picture-took-artist.mp3" in
    // the same folder. Changing it here alone would make saved() == unsaved() compare the saved
    // file with itself, which holds for any save.
    const QString file = Dir->QFile(u"saved-"_s + QLatin1String(c.File));
    // QFile::copy does not overwrite. The unchanged and the titled case of one file use the same
    // target name, so the copy the earlier case left, already saved into, has to go first.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(Dir->QFile(QLatin1String(c.File)), file));
    // Taken before the tag front sees the file, as the measure for "refused and untouched".
    const Bytes before = FileBytes(file);
    // The md5 is of what ffmpeg decodes from the file as damaged, not of the sine wave it was made
    // from: flipped bytes may well decode to noise, and the save only has to leave that noise the
    // same. It has to be taken now, since the save overwrites the copy. Rows with no decodable
    // audio leave the string empty and are not compared.
    const std::string audio = c.Audio ? DecodedAudioMd5(file).toStdString() : std::string();

    // Comparing through string_view looks at the characters; two const char* compared directly
    // would only compare addresses. The word has to be told apart here, for as a Python expression
    // "kept" would be an undefined name.
    const bool kept = std::string_view(c.Check) == Kept;
    // Used before and after the save, so both lists come from the same script and the same path.
    // EXPECT_TRUE stands here because ASSERT_TRUE returns without a value, which a lambda that
    // returns a list cannot do; after a failed run the list holds whatever was printed. A value
    // that contains line breaks becomes several entries, each of them compared for itself.
    auto peerValues = [&file] {
        const auto run = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(PeerValues), file});
        EXPECT_TRUE(run.Ok()) << run.Describe();
        return QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
    };
    // Read only for Kept rows, since it starts Python and ffprobe. Like the md5 it must come
    // before the save, which replaces the only copy these values could be read from.
    const QStringList valuesBefore = kept ? peerValues() : QStringList();

    tags::TTags t;
    // Nothing is asserted about the load. For a damaged file the verdict rests on what the save
    // returns and on what is in the file afterwards.
    t.LoadFromFile(file);
    // With a length of 0 no tag is touched, and the save has to cope with exactly what was read.
    // Otherwise the title becomes that many letters L, on which the checks rely: length 5 is
    // 'LLLLL' in their text. An ASCII letter takes one byte in both Latin-1 and UTF-8, so the
    // number of characters is also the least number of bytes the title needs.
    if (c.TitleLength > 0) t.SetTag(u"TITLE"_s, QString(c.TitleLength, u'L'));
    // Saves over the file just loaded, so any damage the save did would be in the copy that the
    // checks below open.
    const int result = t.SaveToFile(file, tags::ttAutomatic);

    // Neither check is fatal: with a wrong code the test goes on, and the file is still examined
    // for what the save really did to it.
    if (c.Result == Refused) EXPECT_NE(result, tags::trcSuccess) << c.Damage;
    else EXPECT_EQ(result, c.Result) << c.Damage;
    // Refusals end here. The comparison covers the whole file, so a save that wrote one format and
    // then gave up on another, or one that only changed the length, is caught as well. Nothing is
    // read through the peers, since unchanged bytes read as they did before.
    if (result != tags::trcSuccess) {
        EXPECT_TRUE(FileBytes(file) == before) << c.Damage << ": refused (" << result << ") but changed";
        return;
    }
    // Compares with the md5 taken before the save, which catches sample data that was moved
    // without its offsets, cut, or written into. Files without decodable audio are only asked not
    // to have become empty; what they hold is left to the check below.
    if (c.Audio) EXPECT_EQ(DecodedAudioMd5(file).toStdString(), audio) << c.Damage << ": saved, but the audio decodes otherwise";
    else EXPECT_FALSE(FileBytes(file).empty()) << c.Damage << ": saved into an empty file";
    if (kept) {
        // Without this, an empty list would let the loop below pass without having compared a
        // single value.
        EXPECT_FALSE(valuesBefore.isEmpty());
        const QStringList after = peerValues();
        // A titled save keeps every value but the title, which each peer that read one reads as set.
        const QRegularExpression titleLine(u"^(\\w+): (TIT2|title) ?= ?"_s, QRegularExpression::CaseInsensitiveOption);
        // The comparison goes one way: each line read before must be there afterwards, while new
        // lines are allowed, such as a title where a peer read none. Order does not matter, and
        // neither does how often a line occurs.
        for (const QString& value : valuesBefore) {
            const QRegularExpressionMatch title = titleLine.match(value);
            // Only a titled save may change the title; in an unchanged save the title's line is
            // compared like any other.
            if (c.TitleLength > 0 && title.hasMatch()) {
                // captured(0) is the part of the line in front of the value, spacing included, so
                // the expected line keeps each peer's own form: "mutagen: TIT2=Title" becomes
                // "mutagen: TIT2=LLLLL", and "ffprobe: title = Title" becomes "ffprobe: title =
                // LLLLL". A peer that read a title before the save must therefore read the new
                // one, each for itself.
                const QString set = title.captured(0) + QString(c.TitleLength, u'L');
                EXPECT_TRUE(after.contains(set, Qt::CaseInsensitive)) << c.Damage << ": no " << set.toStdString() << "\n" << after.join(u'\n').toStdString();
                continue;
            }
            // contains() on a string list looks for a whole entry and not for a part of one, so a
            // value that was cut short or grew does not pass. Case is ignored over the entire
            // line, name and value alike.
            EXPECT_TRUE(after.contains(value, Qt::CaseInsensitive)) << c.Damage << ": lost " << value.toStdString() << "\n" << after.join(u'\n').toStdString();
        }
    } else if (*c.Check) {
        // Files without audio skip mutagen.File, which may know no format for them. With f set to
        // None the next statement of the script reads the ID3v2 tag directly instead.
        const QString prelude = c.Audio ? QString::fromUtf8(CheckPrelude) : u"import sys, mutagen\nf = None\n"_s;
        // The row's expression is set into sys.exit(0 if (...) else 1), as in sys.exit(0 if
        // (f.tags['title'] == ['T']) else 1). The parentheses keep an expression with "and" in it
        // one condition. A check that raises, for example on a key that is gone, also ends Python
        // with a code other than 0 and so fails. The tags are printed first, so that the failure
        // message can show what was read.
        const auto read = testing_support::RunProgram(Python, {u"-c"_s, prelude + u"import mutagen.id3\n"
                                                               u"tags = f.tags if f else mutagen.id3.ID3(sys.argv[1])\n"
                                                               u"print(tags)\nsys.exit(0 if ("_s + QLatin1String(c.Check) + u") else 1)"_s, file});
        // The output is cut at 2000 characters because the printed tags can contain a title of
        // 70000 letters or the bytes of a picture, which would bury the rest of the message.
        EXPECT_TRUE(read.Ok()) << c.Damage << ": " << c.Check << "\n" << read.Describe() << read.Out.left(2000).toStdString();
    }
}

// A strip of every format whose one format is damaged takes nothing away, the other formats' tags (an
// ID3v1 block) neither.
TEST_F(TagsDamagedFile, AStripThatFailsHasStrippedNothing)
{
    // Each of these holds one damaged format and an intact ID3v1 block at its end: an APEv2 footer
    // that counts an item too many, a FLAC block of a reserved type, an ID3v2 size byte of 0x80.
    // The intact block is the easy one to remove, so a strip that went format by format without
    // looking ahead would have shortened the file by 128 bytes before it failed.
    for (const char* name : {"ape-count.wv", "reserved-v1.flac", "size-80-v1.mp3"}) {
        const QString file = Dir->QFile(u"stripped-"_s + QLatin1String(name));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(Dir->QFile(QLatin1String(name)), file));
        // Taken from the copy before the strip; the comparison below would show even a removal
        // that leaves the damaged format alone.
        const Bytes before = FileBytes(file);
        // The code itself is left open, only success is ruled out. As this is no fatal check, the
        // bytes are compared as well when the strip wrongly reports success, and the loop goes on
        // to the next file.
        EXPECT_NE(tags::StripTagsFromFile(file, tags::ttAutomatic), tags::trcSuccess) << name;
        EXPECT_TRUE(FileBytes(file) == before) << name << ": refused but changed";
    }
}

// A conversion carries what a damaged source reads as, into an MP4 (ffmpeg's copy of the stream without
// its tags) as into an MP3; the damaged item's bytes stay with their own file.
TEST_F(TagsDamagedFile, AConversionCarriesWhatTheSourceReads)
{
    // The title's data atom is 21 bytes long: 8 of header, 8 of type and locale, 5 of text.
    // Flipping 0x40 in its last size byte turns 0x15 into 0x55, so it claims 85 bytes and runs 64
    // bytes over the items behind it. The title is no longer readable, while the artist and the
    // album, found through the sizes of their own items, still are. The conversions must carry
    // exactly that: those two values and no title.
    const QString source = Dir->QFile(u"title-data.m4a"_s);
    // One way to convert the source. Encode holds ffmpeg's output options, which decide whether
    // the stream is copied into an MP4 or encoded as MP3, so the same values have to arrive once
    // as MP4 items and once as ID3v2 frames.
    struct TOutput {
        const char* Name;
        QStringList Encode;
        // Python over f alone, since this test's script defines no tags. _failed_atoms is where
        // mutagen keeps items it could not parse; asking for it to be empty shows that the damaged
        // title was not copied over as raw bytes, which a missing '\xa9nam' alone would not prove.
        const char* Check;
    } outputs[] = {
        {"converted.m4a", {u"-c:a"_s, u"copy"_s}, "f['\\xa9ART'] == ['Artist'] and f['\\xa9alb'] == ['Album'] and "
                                                   "'\\xa9nam' not in f.tags and not f.tags._failed_atoms"},
        {"converted.mp3", {u"-c:a"_s, u"libmp3lame"_s}, "f['TPE1'].text == ['Artist'] and f['TALB'].text == ['Album'] and 'TIT2' not in f"},
    };
    for (const TOutput& o : outputs) {
        const QString out = Dir->QFile(QLatin1String(o.Name));
        // Everything behind -i applies to the output, so Encode has to stand between the input and
        // the output's name. -map_metadata -1 keeps ffmpeg from carrying over the source's tags
        // itself; whatever the check finds of them can then only have come from CopyTags. -nostdin
        // keeps ffmpeg from reading the terminal of the test run.
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            QStringList{u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, source, u"-map_metadata"_s, u"-1"_s} + o.Encode + QStringList{out});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        // Comes after ffmpeg has finished, because ffmpeg writes the output from scratch and would
        // discard tags put there earlier. A failure ends the test, as the check below would only
        // repeat it less clearly.
        ASSERT_TRUE(engine::CopyTags(source, out, engine::TagKindAutomatic)) << o.Name;
        // The same frame as in the table-driven test: print the tags, then exit with 0 if the
        // expression holds. The full prelude is used, for both outputs contain audio that mutagen
        // can open.
        const auto read = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(CheckPrelude) +
                                                               u"print(f.tags)\nsys.exit(0 if ("_s + QLatin1String(o.Check) + u") else 1)"_s, out});
        EXPECT_TRUE(read.Ok()) << o.Name << ": " << o.Check << "\n" << read.Describe() << read.Out.left(2000).toStdString();
    }
}

// A picture whose size runs past its tag's end goes into a conversion with what the tag holds of it (the
// whole picture, as the peers read it); one whose size would take another frame into it goes as no
// picture at all, never as an empty one.
TEST_F(TagsDamagedFile, APicturePastItsTagsEndGoesIntoAConversionWholeOrNotAtAll)
{
    // Two tags that differ in one frame. In both, the picture claims 600 bytes more than it has.
    // In picture-past.mp3 it is the last frame, so cutting it at the tag's end leaves exactly the
    // JPEG. In picture-over.mp3 the artist's frame of 17 bytes stands behind it, so cutting at the
    // tag's end would leave the JPEG plus those 17 bytes, which is no longer the picture; the
    // expected result there is a list without any picture, with the title still carried.
    struct TSource {
        const char* Name;
        // Run with f and, unlike in the other tests, with os. The first expression compares the
        // copied picture byte for byte with green.jpg, the file the script embedded, which lies in
        // the same folder as the output.
        const char* Check;
    } sources[] = {
        {"picture-past.mp3", "[p.data for p in f.tags.getall('APIC')] == [open(os.path.join(os.path.dirname(sys.argv[1]), "
                             "'green.jpg'), 'rb').read()] and f.tags['TIT2'] == ['Title']"},
        {"picture-over.mp3", "f.tags.getall('APIC') == [] and f.tags['TIT2'] == ['Title']"},
    };
    for (const TSource& c : sources) {
        // The source is the script's original and is only read here; the output gets its own
        // prefix, so it does not meet the copies the other tests make of the same names.
        const QString source = Dir->QFile(QLatin1String(c.Name)), out = Dir->QFile(u"converted-"_s + QLatin1String(c.Name));
        // ffmpeg presents a picture in a tag as a video stream, so -map 0:a takes the audio alone;
        // otherwise a picture in the output could be ffmpeg's work instead of that of CopyTags.
        // -map_metadata -1 does the same for the text tags.
        const auto run = testing_support::RunProgram(testing_support::FfmpegPath(),
            {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, source, u"-map"_s, u"0:a"_s, u"-map_metadata"_s, u"-1"_s, u"-c:a"_s, u"copy"_s, out});
        ASSERT_TRUE(run.Ok()) << run.Describe();
        // Must report success for both sources: a picture that cannot be carried is left out, and
        // does not make the conversion's tags fail as a whole.
        ASSERT_TRUE(engine::CopyTags(source, out, engine::TagKindAutomatic)) << c.Name;
        // os is imported here because CheckPrelude does not import it, and the check needs it to
        // find green.jpg beside the output. The import stands behind the prelude and in front of
        // the expression that uses it.
        const auto read = testing_support::RunProgram(Python, {u"-c"_s, QString::fromUtf8(CheckPrelude) + u"import os\nprint(f.tags)\n"
                                                               u"sys.exit(0 if ("_s + QLatin1String(c.Check) + u") else 1)"_s, out});
        EXPECT_TRUE(read.Ok()) << c.Name << ": " << c.Check << "\n" << read.Describe() << read.Out.left(2000).toStdString();
    }
}

// A file saved unchanged and titled gives two cases.
template <size_t N> auto CaseName(const TDamagedFile (&Table)[N])
{
    // Returns the function that GoogleTest calls for each row when it registers the cases.
    // Capturing the table by reference is sound because both tables are constants at namespace
    // scope and outlive the lambda; a local array would not do. Taking the array by reference also
    // keeps its length, which std::begin and std::end below rely on.
    return [&Table](const ::testing::TestParamInfo<TDamagedFile>& Info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so
        // "title-data.m4a" becomes "title_data_m4a". Two files that differ only in such characters
        // would end up with the same name, which GoogleTest does not accept. The cast is needed
        // because std::isalnum is undefined for negative values, which a plain char may have.
        std::string name = Info.param.File;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // Looks for another row of the same file with a different title length. The row itself
        // does not count, since its length equals its own.
        const bool both = std::any_of(std::begin(Table), std::end(Table), [&](const TDamagedFile& C) {
            return std::string(C.File) == Info.param.File && C.TitleLength != Info.param.TitleLength;
        });
        // The suffix appears only where it is needed. flip.opus has a single row, with a title of
        // 100, and is called "flip_opus"; title-data.m4a has the lengths 0 and 100, which gives
        // "title_data_m4a" and "title_data_m4a_titled". Adding an unchanged row for a file that
        // had only a titled one therefore renames the existing case, which matters to any filter
        // that names it.
        return both && Info.param.TitleLength > 0 ? name + "_titled" : name;
    };
}

// The table goes in twice, once for the rows and once for the names, and it must be the same one,
// as CaseName searches it for the other row of a file. The cases are called, for example,
// Files/TagsDamagedFile.IsRefusedAndUntouchedOrSavedAndDecodesTheSame/blob_m4a.
INSTANTIATE_TEST_SUITE_P(Files, TagsDamagedFile, ::testing::ValuesIn(DamagedFiles), CaseName(DamagedFiles));
// A prefix of its own makes this a separate suite, so its case names need to be unique only within
// this table. Its set-up runs both scripts again, including the first, whose files the second one
// builds upon.
INSTANTIATE_TEST_SUITE_P(WholeOrNothing, TagsDamagedFile, ::testing::ValuesIn(WholeOrNothingFiles), CaseName(WholeOrNothingFiles));

} // namespace
