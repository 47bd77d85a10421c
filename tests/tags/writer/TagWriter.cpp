// tests/tags/writer/TagWriter.cpp: the tag library's saves and strips on files named in a list, for a
// test that runs it as another user. Each line of the list is "copy<TAB>file<TAB>source", "edit<TAB>file",
// "strip<TAB>file", "writers<TAB>file" (every writer of a format the file holds, called past the front)
// or "strippers<TAB>file" (every format's own stripper); each prints one line of result codes ("-" where
// the file holds no format to write).
#include "tags/ID3v2ContainerWriters.h"
#include "tags/TagAPEv2.h"
#include "tags/TagFlac.h"
#include "tags/TagID3v1.h"
#include "tags/TagID3v2.h"
#include "tags/TagMP4.h"
#include "tags/TagOggVorbisAndOpus.h"
#include "tags/TagWAV.h"
#include "tags/TagWMA.h"
#include "tags/Tags.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <iostream>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Run(const QString& Op, const QString& File, const QString& Source)
{
    QStringList codes;
    auto code = [&](int Code) { codes << QString::number(Code); };
    tags::TTags t;
    if (Op == u"copy"_s) {
        t.LoadFromFile(Source);
        code(t.SaveToFile(File, tags::ttAutomatic));
    } else if (Op == u"edit"_s) {
        t.LoadFromFile(File);
        t.SetTag(u"TITLE"_s, u"Changed"_s);
        code(t.SaveToFile(File, tags::ttAutomatic));
    } else if (Op == u"strip"_s) {
        code(tags::StripTagsFromFile(File, tags::ttAutomatic));
    } else if (Op == u"writers"_s) {
        t.LoadFromFile(File);
        t.SetTag(u"TITLE"_s, QString(3000, u'L'));   // a longer tag: the file would be written anew
        if (t.APEv2Tag->Loaded) code(t.SaveAPEv2Tag(File));
        if (t.FlacTag->Loaded) code(t.SaveFlacTag(File));
        if (t.ID3v2Tag->Loaded) code(t.SaveID3v2Tag(File));
        if (t.MP4Tag->FLoaded) code(t.SaveMP4Tag(File));
        if (t.OggVorbisAndOpusTag->Loaded) code(t.SaveOggVorbisAndOpusTag(File));
        if (t.WAVTag->Loaded) code(t.SaveWAVTag(File));
        if (t.WMATag->Loaded) code(t.SaveWMATag(File));
    } else if (Op == u"strippers"_s) {
        code(tags::StripAPEv2FromFile(File));
        code(tags::StripFlacTagsFromFile(File, 0));
        code(tags::StripID3v1FromFile(File));
        code(tags::StripID3v2FromFile(File));
        code(tags::StripMP4TagsFromFile(File, false, 0));
        code(tags::StripOggTagsFromFile(File, 0));
        code(tags::StripWAVTagsFromFile(File));
        if (File.endsWith(u".wma"_s)) {
            tags::TWMATag wma;
            wma.LoadFromFile(File);
            wma.Clear();
            code(wma.SaveToFile(File));
        }
    }
    if (codes.isEmpty()) codes << u"-"_s;   // nothing to call
    return codes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: tw_tag_writer LIST\n";
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList job = line.split(u'\t');
        std::cout << Run(job.value(0), job.value(1), job.value(2)).join(u' ').toStdString() << std::endl;
    }
    return 0;
}
