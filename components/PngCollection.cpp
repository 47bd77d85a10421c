// components/PngCollection.cpp
#include "components/PngCollection.h"

#include "components/HTMLText2.h"
#include "rtl/Files.h"

#include <QStringList>

namespace components {

// Keeps a list of PNG images, each with a name, description, tag and enabled flag, and finds them
// by index or by name. Every item owns its image and incoming images are copied, so callers keep
// theirs. A search by name goes through PngIndex to an index and then through GetItem, whose range
// check turns a failed search into nullptr. Files and pictures are both added through AddPngImage,
// which creates the item first and then fills it; the tag has to follow the image because storing
// an image resets the tag.
THqPngCollectionItem::THqPngCollectionItem(rtl::TCollection* Collection)
    : rtl::TCollectionItem(Collection), FPngImage(std::make_unique<vcl::TPngImage>()) {
    // The number is the position at creation and does not follow later moves. After a deletion a
    // new item can get a name that is still in use; PngIndex then finds the first of the two.
    FName = QStringLiteral("Png_") + QString::number(Index());
}

void THqPngCollectionItem::Assign(rtl::TPersistent* Source) {
    auto* item = dynamic_cast<THqPngCollectionItem*>(Source);
    if (!item) {
        rtl::TCollectionItem::Assign(Source);
        return;
    }
    // Writes the fields directly instead of using SetPngImage, which would reset the tag and
    // signal a change. Copying a whole collection signals once, at the end of
    // THqPngCollectionItems::Assign.
    FPngImage->Assign(item->FPngImage.get());
    FName = item->FName;
    FTag = item->FTag;
    FEnabled = item->FEnabled;
}

rtl::String THqPngCollectionItem::GetDisplayName() const {
    return FName.isEmpty() ? rtl::TCollectionItem::GetDisplayName() : FName;
}

void THqPngCollectionItem::SetPngImage(vcl::TPngImage* Value) {
    if (!FPngImage) FPngImage = std::make_unique<vcl::TPngImage>();
    FPngImage->Assign(Value);
    FTag = 0;
    Changed(false);
}

THqPngCollectionItems::THqPngCollectionItems(rtl::TPersistent* AOwner)
    : rtl::TCollection(ItemClassOf<THqPngCollectionItem>()), FOwner(AOwner) {}

THqPngCollectionItem* THqPngCollectionItems::GetItem(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return static_cast<THqPngCollectionItem*>(Items(Index));
}

void THqPngCollectionItems::SetItem(int Index, THqPngCollectionItem* Item) {
    if (THqPngCollectionItem* target = GetItem(Index)) target->Assign(Item);
}

void THqPngCollectionItems::Assign(rtl::TPersistent* Source) {
    rtl::TCollection::Assign(Source);
    Changed();
}

THqPngCollection::THqPngCollection(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FItems(std::make_unique<THqPngCollectionItems>(this)) {}

THqPngCollection::~THqPngCollection() = default;

vcl::TPngImage* THqPngCollection::GetPngImage(int Index) const {
    THqPngCollectionItem* item = FItems->GetItem(Index);
    return item ? item->PngImage() : nullptr;
}

vcl::TPngImage* THqPngCollection::GetPngImageByName(const rtl::String& Name, bool IgnoreCase) const {
    return GetPngImage(PngIndex(Name, IgnoreCase));
}

int THqPngCollection::AddPngImage(vcl::TPngImage* Image, const rtl::String& Name, const rtl::String& Description,
                                  bool Enabled, int32_t Tag) {
    if (!Image) return -1;
    THqPngCollectionItem* item = FItems->Add();
    item->SetPngImage(Image);
    // Without a name the item keeps the one made by its constructor.
    if (!Name.isEmpty()) item->SetName(Name);
    item->SetDescription(Description);
    item->SetEnabled(Enabled);
    item->SetTag(Tag);
    return item->Index();
}

int THqPngCollection::AddPngImageFromFile(const rtl::String& FileName) {
    const std::unique_ptr<vcl::TPngImage> png = THqHTMLText2::GetPngImageFromFile(FileName);
    if (!png) return -1;
    // A file logo.small.png gives the name logo.small, as just the last extension is cut. The
    // loaded image is freed on return, the item having its own copy.
    return AddPngImage(png.get(), rtl::ChangeFileExt(rtl::ExtractFileName(FileName), rtl::String()));
}

int THqPngCollection::PngIndex(const rtl::String& Name, bool IgnoreCase) const {
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < Count(); ++i)
        if (FItems->GetItem(i)->Name().compare(Name, cs) == 0) return i;
    return -1;
}

void THqPngCollection::SetAllEnabled(bool Value) {
    // The flag is information for the users of the collection: GetPngImage returns the images of
    // disabled items too.
    for (int i = 0; i < Count(); ++i) FItems->GetItem(i)->SetEnabled(Value);
}

rtl::String THqPngCollection::ReportStr() const {
    QStringList lines;
    for (int i = 0; i < Count(); ++i) {
        const THqPngCollectionItem* item = FItems->GetItem(i);
        lines << QStringLiteral("%1: %2 (%3 x %4)%5")
                     .arg(i)
                     .arg(item->Name())
                     .arg(item->Width())
                     .arg(item->Height())
                     .arg(item->Enabled() ? QString() : QStringLiteral(", disabled"));
    }
    return lines.join(u'\n');
}

} // namespace components
