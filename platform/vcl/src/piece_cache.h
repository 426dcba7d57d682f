// Pictures of the pieces an edit control draws, by key bytes, within a budget of bytes. An
// entry is one block holding its key and its pixels, so a lookup touches little memory and
// allocates nothing. Entries live in two generations: a lookup that finds one in the older moves
// it to the newer, and when the newer holds half the budget it becomes the older and the oldest
// goes. Main thread only, as the control that owns it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <string_view>
#include <vector>

class PieceCache {
  public:
    // A piece's pixels, cut to those its glyphs changed; box is where they lie in the piece's
    // box, empty where no pixel is its own.
    struct Picture {
        const uchar* bits = nullptr;
        qsizetype stride = 0;
        QRect box;
        QImage::Format format = QImage::Format_Invalid;
        // The pixels as an image that shares them.
        QImage Image() const;
    };

    explicit PieceCache(std::size_t budgetBytes);
    ~PieceCache();
    PieceCache(const PieceCache&) = delete;
    PieceCache& operator=(const PieceCache&) = delete;

    // The picture kept for key, or null. A picture stays valid until the next call.
    const Picture* Find(std::string_view key);
    // Whether key was met before without a picture, forgetting it; remembers it otherwise.
    bool MetBefore(std::string_view key);
    // Keeps the pixels of image within part as key's picture (none where part is empty), lying
    // where part lies.
    const Picture* Keep(std::string_view key, const QImage& image, QRect part);
    void Clear();
    // Bytes the entries take, as counted against the budget.
    std::size_t Bytes() const { return newer_.bytes + older_.bytes; }

  private:
    struct Node;
    struct Generation {
        std::vector<Node*> buckets;
        std::size_t count = 0;
        std::size_t bytes = 0;
    };

    static Node* Unlink(Generation& from, std::string_view key, std::size_t hash);
    static void Link(Generation& into, Node* node);
    static void Destroy(Node* node);
    static void Free(Generation& generation);
    // The entry for key in the newer generation, moved there from the older; or null.
    Node* Lookup(std::string_view key, std::size_t hash);
    Node* Insert(std::string_view key, std::size_t hash, const QImage* image, QRect part);
    void Age();
    // Puts node into the newer generation, which first ages if node would pass its half.
    Node* Admit(Node* node);

    std::size_t budget_;
    Generation newer_, older_;
};
