// components/PngCollection.h: numbered PNG images for the mark-up label's image tag, as a component.
#pragma once
#include "rtl/Classes.h"
#include "vcl/PngImage.h"

#include <memory>

namespace components {

class THqPngCollectionItem : public rtl::TCollectionItem {
public:
    explicit THqPngCollectionItem(rtl::TCollection* Collection);

    void Assign(rtl::TPersistent* Source) override;  // image, name, tag and enabled; not the description
    rtl::String GetDisplayName() const override;

    rtl::String Name() const { return FName; }
    void SetName(const rtl::String& Value) { FName = Value; }
    rtl::String Description() const { return FDescription; }
    void SetDescription(const rtl::String& Value) { FDescription = Value; }
    vcl::TPngImage* PngImage() const { return FPngImage.get(); }
    // Copies the image (nothing is taken over), resets Tag and signals the change.
    void SetPngImage(vcl::TPngImage* Value);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    int Width() const { return FPngImage && !FPngImage->Empty() ? FPngImage->Width() : 0; }
    int Height() const { return FPngImage && !FPngImage->Empty() ? FPngImage->Height() : 0; }

private:
    rtl::String FName;
    rtl::String FDescription;
    std::unique_ptr<vcl::TPngImage> FPngImage;
    int32_t FTag = 0;
    bool FEnabled = true;
};

class THqPngCollectionItems : public rtl::TCollection {
public:
    explicit THqPngCollectionItems(rtl::TPersistent* AOwner);

    // nullptr outside 0..Count-1, rather than a list error.
    THqPngCollectionItem* GetItem(int Index) const;
    THqPngCollectionItem* Add() { return static_cast<THqPngCollectionItem*>(rtl::TCollection::Add()); }
    THqPngCollectionItem* Insert(int Index) { return static_cast<THqPngCollectionItem*>(rtl::TCollection::Insert(Index)); }
    // The item at Index takes Item's values; nothing happens outside the list.
    void SetItem(int Index, THqPngCollectionItem* Item);
    void Assign(rtl::TPersistent* Source) override;

protected:
    rtl::TPersistent* GetOwner() const override { return FOwner; }

private:
    rtl::TPersistent* FOwner;
};

class THqPngCollection : public rtl::TComponent {
public:
    explicit THqPngCollection(rtl::TComponent* AOwner);
    ~THqPngCollection() override;

    THqPngCollectionItems* Items() const { return FItems.get(); }
    void SetItems(THqPngCollectionItems* Value) { FItems->Assign(Value); }
    int Count() const { return FItems->Count(); }
    // The image at Index, nullptr outside the collection.
    vcl::TPngImage* GetPngImage(int Index) const;
    // The image of the first item of that name, nullptr when there is none.
    vcl::TPngImage* GetPngImageByName(const rtl::String& Name, bool IgnoreCase = true) const;
    // Adds a copy of the image; the new item's index, -1 without an image.
    int AddPngImage(vcl::TPngImage* Image, const rtl::String& Name = {}, const rtl::String& Description = {},
                    bool Enabled = true, int32_t Tag = 0);
    // Adds the PNG file's image under the file's base name; -1 when it is missing or no PNG.
    int AddPngImageFromFile(const rtl::String& FileName);
    void Clear() { FItems->Clear(); }
    void EnableAll() { SetAllEnabled(true); }
    void DisableAll() { SetAllEnabled(false); }
    // The index of the first item of that name, -1 when there is none.
    int PngIndex(const rtl::String& Name, bool IgnoreCase = true) const;
    bool IsValidIndex(int Index) const { return Index >= 0 && Index < Count(); }
    // One line per item: index, name, size and whether it is enabled.
    rtl::String ReportStr() const;

private:
    void SetAllEnabled(bool Value);
    std::unique_ptr<THqPngCollectionItems> FItems;
};

} // namespace components
