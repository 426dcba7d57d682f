/*
 * Implements component ownership, assignment between objects, and string lists that can be loaded
 * from and saved to Windows-1251 files. An owner deletes its components, and either side may go
 * first because each destructor undoes the link. The list operations of TStrings rest on the few
 * that a derived class supplies, and BeginUpdate and EndUpdate bracket compound changes so that
 * TStringList reports them once. File names pass through a replaceable mapping before they reach
 * the system.
 */
#include "vcl/classes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <filesystem>
#include <system_error>

#include "file_names.h"
#include "vcl/cp1251.h"

namespace {

std::function<String(const String&)>& HostFileNames() {
    // Built on first use, so the mapping can be set during static initialisation, whatever order
    // the source files are initialised in.
    static std::function<String(const String&)> mapping;
    return mapping;
}

}  // namespace

void SetHostFileNames(std::function<String(const String&)> mapping) {
    HostFileNames() = std::move(mapping);
}

String HostFileName(const String& fileName) {
    // A mapping may return an empty name; loading and saving then raise their open or create
    // error.
    return HostFileNames() ? HostFileNames()(fileName) : fileName;
}

// The target asks the source to write itself into it. A class that can read a source overrides
// Assign, as TStrings does; if neither side knows the other, AssignTo raises EConvertError.
void TPersistent::Assign(TPersistent* Source) {
    if (Source == nullptr) throw EConvertError("Cannot assign a nil");
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    throw EConvertError("Cannot assign these objects");
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Owned components go first, while this one is still listed with its own owner.
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const String& name) const {
    // Unnamed components would otherwise match an empty name.
    if (name.empty()) return nullptr;
    for (TComponent* component : components_) {
        const String& other = component->Name;
        if (other.size() == name.size() &&
            std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                // tolower is undefined for negative values, which bytes above 127 can have as
                // plain char.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return component;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component == nullptr || component->owner_ == this) return;
    // A component has one owner at a time, so it leaves the old one before it joins this one.
    if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Unlisted and with no owner, the component does not call RemoveComponent from its
        // destructor. The loop reads the vector afresh each time, so that destructor may also
        // delete siblings.
        last->owner_ = nullptr;
        delete last;
    }
}

// ---- TStrings

void TStrings::IndexError(int index) const {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TStrings::Put(int index, const String& text) {
    // Checked before Delete, because an index equal to Count would pass as an append in Insert.
    if (index < 0 || index >= Count()) IndexError(index);
    BeginUpdate();
    Delete(index);
    Insert(index, text);
    EndUpdate();
}

int TStrings::Add(const String& text) {
    const int index = Count();
    Insert(index, text);
    return index;
}

void TStrings::AddStrings(const TStrings& strings) {
    BeginUpdate();
    // Taken once before adding, so a list added to itself doubles and the loop still ends.
    const int count = strings.Count();
    for (int i = 0; i < count; ++i) Add(strings.Get(i));
    EndUpdate();
}

int TStrings::IndexOf(const String& text) const {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (Get(i) == text) return i;
    return -1;
}

// Every line gets a break, the last one too: "a" and "b" give "a\r\nb\r\n", and an empty list
// gives an empty text.
String TStrings::Text() const {
    String text;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

// Accepts CR LF, a lone CR and a lone LF: "a\r\nb\n\nc" gives "a", "b", an empty line and "c".
std::vector<String> SplitLines(const String& text) {
    std::vector<String> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text, start, i - start);
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A break at the very end starts no further line, so what Text() writes splits back into the
    // same number of lines.
    if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
    return lines;
}

void TStrings::SetText(const String& text) {
    BeginUpdate();
    Clear();
    for (const String& line : SplitLines(text)) Add(line);
    EndUpdate();
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves the old file whole.
void TStrings::SaveToFile(const String& fileName) const {
    const String host = HostFileName(fileName);
    if (host.empty()) throw EFCreateError("Cannot create file " + fileName);
    const String temporary = host + ".saving~";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw EFCreateError("Cannot create file " + fileName);
        file << Utf8ToCp1251(Text());
        // Brings a write error such as a full disk to light before the old file is replaced.
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw EFCreateError("Cannot write file " + fileName);
        }
    }
    // The block above has closed the stream, so the complete file is what gets renamed.
    std::error_code error;
    std::filesystem::rename(temporary, host, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw EFCreateError("Cannot create file " + fileName);
    }
}

void TStrings::LoadFromFile(const String& fileName) {
    const String host = HostFileName(fileName);
    std::ifstream file(host, std::ios::binary);
    // Some systems let a directory be opened as a stream, so the open test alone does not catch
    // it.
    if (host.empty() || std::filesystem::is_directory(host))
        throw EFOpenError("Cannot open file " + fileName);
    if (!file) throw EFOpenError("Cannot open file " + fileName);
    std::ostringstream bytes;
    // An empty file sets the fail state of bytes, not of file, and loads as an empty list.
    bytes << file.rdbuf();
    if (file.bad()) throw EFOpenError("Cannot read file " + fileName);
    SetText(Cp1251ToUtf8(bytes.str()));
}

void TStrings::BeginUpdate() {
    // Calls may nest; only the outermost pair reaches SetUpdateState.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An EndUpdate too many is ignored, so the count cannot go negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* Source) {
    if (auto* strings = dynamic_cast<TStrings*>(Source)) {
        // Clear would otherwise wipe the lines before they are copied.
        if (strings == this) return;
        BeginUpdate();
        Clear();
        AddStrings(*strings);
        EndUpdate();
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TStringList

String TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const String& text) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_[static_cast<std::size_t>(index)] = text;
    Changed();
}

void TStringList::Insert(int index, const String& text) {
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, text);
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TStringList::Add(const String& text) {
    items_.push_back(text);
    Changed();
    return Count() - 1;
}

void TStringList::SetUpdateState(bool updating) {
    // EndUpdate has already brought the count to zero, so Changed gets through: SetText with three
    // lines gives one OnChange instead of one per step.
    if (!updating) Changed();
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}
