// Persistent objects, components and string lists.
// Main-thread classes: a component tree and a string list belong to one thread at a time.
//
// Differs from the library it stands in for: events are std::function values bound in code
// (not method pointers); string list files are always code page 1251 with CR LF.
#pragma once

#include <functional>
#include <vector>

#include "vcl/object.h"
#include "vcl/sysutils.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
  public:
    // Copies Source into this object; raises EConvertError when the kinds do not fit or
    // Source is null.
    virtual void Assign(TPersistent* Source);

  protected:
    // Called by Assign when this class cannot copy Source itself: Source may copy itself here.
    virtual void AssignTo(TPersistent* Dest);
};

// A component belongs to its Owner, which frees it (owned components go in reverse order of
// insertion). Freeing a component takes it out of its owner's list.
class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const String& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last inserted first.
    void DestroyComponents();

    String Name;
    int Tag = 0;

  private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

// An abstract list of texts. Text joins the lines with CR LF after each; setting it splits at
// CR, LF or CR LF. Files are code page 1251 with CR LF line ends.
class TStrings : public TPersistent {
  public:
    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& text);
    virtual void Insert(int index, const String& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    virtual int Add(const String& text);
    void AddStrings(const TStrings& strings);
    int IndexOf(const String& text) const;
    String operator[](int index) const { return Get(index); }
    String Strings(int index) const { return Get(index); }

    virtual String Text() const;
    virtual void SetText(const String& text);

    // Raise EFCreateError / EFOpenError when the file cannot be written / read.
    virtual void SaveToFile(const String& fileName) const;
    virtual void LoadFromFile(const String& fileName);

    // Batches changes; a list bound to a control repaints once at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(TPersistent* Source) override;

  protected:
    virtual void SetUpdateState(bool updating) {}
    [[noreturn]] void IndexError(int index) const;

  private:
    int updateCount_ = 0;
};

class TStringList : public TStrings {
  public:
    TStringList() = default;
    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const String& text) override;

    TNotifyEvent OnChange;

  protected:
    void SetUpdateState(bool updating) override;

  private:
    void Changed();
    std::vector<String> items_;
};

// Splits a text at CR, LF or CR LF; a final line end adds no empty line.
std::vector<String> SplitLines(const String& text);
