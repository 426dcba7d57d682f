#include "piece_cache.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

// A block: the node, then the key's bytes, then the pixels' rows.
struct PieceCache::Node {
    Node* next;
    std::size_t hash;
    std::size_t keyLength;
    std::size_t bytes;
    bool pictured;
    Picture picture;

    const char* Key() const { return reinterpret_cast<const char*>(this + 1); }
    bool Is(std::string_view key, std::size_t h) const {
        return hash == h && keyLength == key.size() &&
               std::memcmp(Key(), key.data(), key.size()) == 0;
    }
};

namespace {

constexpr std::size_t kPixelAlignment = 16;
// What a block takes beside itself: the allocator's header and the bucket.
constexpr std::size_t kBlockOverhead = 32;

std::size_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

std::size_t Aligned(std::size_t n) {
    return (n + kPixelAlignment - 1) & ~(kPixelAlignment - 1);
}

}  // namespace

QImage PieceCache::Picture::Image() const {
    if (box.isEmpty()) return {};
    return QImage(bits, box.width(), box.height(), stride, format);
}

PieceCache::PieceCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

PieceCache::~PieceCache() {
    Clear();
}

PieceCache::Node* PieceCache::Unlink(Generation& from, std::string_view key, std::size_t hash) {
    if (from.buckets.empty()) return nullptr;
    Node** link = &from.buckets[hash & (from.buckets.size() - 1)];
    for (; *link != nullptr; link = &(*link)->next) {
        Node* node = *link;
        if (!node->Is(key, hash)) continue;
        *link = node->next;
        --from.count;
        from.bytes -= node->bytes;
        return node;
    }
    return nullptr;
}

void PieceCache::Link(Generation& into, Node* node) {
    if (into.count >= into.buckets.size()) {
        std::vector<Node*> grown(std::max<std::size_t>(64, 2 * into.buckets.size()), nullptr);
        for (Node* chain : into.buckets)
            while (chain != nullptr) {
                Node* next = chain->next;
                Node*& head = grown[chain->hash & (grown.size() - 1)];
                chain->next = head;
                head = chain;
                chain = next;
            }
        into.buckets.swap(grown);
    }
    Node*& head = into.buckets[node->hash & (into.buckets.size() - 1)];
    node->next = head;
    head = node;
    ++into.count;
    into.bytes += node->bytes;
}

void PieceCache::Destroy(Node* node) {
    node->~Node();
    std::free(node);
}

void PieceCache::Free(Generation& generation) {
    for (Node*& chain : generation.buckets) {
        while (chain != nullptr) {
            Node* next = chain->next;
            Destroy(chain);
            chain = next;
        }
    }
    generation.count = 0;
    generation.bytes = 0;
}

void PieceCache::Age() {
    Free(older_);
    std::swap(older_, newer_);
}

PieceCache::Node* PieceCache::Admit(Node* node) {
    if (newer_.bytes + node->bytes > budget_ / 2) Age();
    Link(newer_, node);
    return node;
}

PieceCache::Node* PieceCache::Lookup(std::string_view key, std::size_t hash) {
    if (!newer_.buckets.empty())
        for (Node* node = newer_.buckets[hash & (newer_.buckets.size() - 1)]; node != nullptr;
             node = node->next)
            if (node->Is(key, hash)) return node;
    Node* node = Unlink(older_, key, hash);
    return node != nullptr ? Admit(node) : nullptr;
}

PieceCache::Node* PieceCache::Insert(std::string_view key, std::size_t hash, const QImage* image,
                                     QRect part) {
    const bool pictured = image != nullptr;
    const bool pixels = pictured && !part.isEmpty();
    const int pixelBytes = pixels ? image->depth() / 8 : 0;
    const auto rowBytes = static_cast<std::size_t>(part.width() * pixelBytes);
    const std::size_t stride = pixels ? Aligned(rowBytes) : 0;
    const std::size_t head = Aligned(sizeof(Node) + key.size());
    const std::size_t size = head + stride * static_cast<std::size_t>(pixels ? part.height() : 0);
    void* block = std::aligned_alloc(kPixelAlignment, Aligned(size));
    if (block == nullptr) throw std::bad_alloc();
    Node* node = new (block) Node{nullptr, hash, key.size(), size + kBlockOverhead, pictured, {}};
    std::memcpy(const_cast<char*>(node->Key()), key.data(), key.size());
    if (pixels) {
        auto* bits = static_cast<uchar*>(block) + head;
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(bits + static_cast<std::size_t>(y) * stride,
                        image->constScanLine(part.top() + y) + part.left() * pixelBytes, rowBytes);
        node->picture = {bits, static_cast<qsizetype>(stride), part, image->format()};
    }
    return Admit(node);
}

const PieceCache::Picture* PieceCache::Find(std::string_view key) {
    Node* node = Lookup(key, HashOf(key));
    return node != nullptr && node->pictured ? &node->picture : nullptr;
}

bool PieceCache::MetBefore(std::string_view key) {
    const std::size_t hash = HashOf(key);
    if (Node* node = Lookup(key, hash)) {
        if (node->pictured) return false;
        Destroy(Unlink(newer_, key, hash));
        return true;
    }
    Insert(key, hash, nullptr, {});
    return false;
}

const PieceCache::Picture* PieceCache::Keep(std::string_view key, const QImage& image, QRect part) {
    const std::size_t hash = HashOf(key);
    if (Lookup(key, hash) != nullptr) Destroy(Unlink(newer_, key, hash));
    return &Insert(key, hash, &image, part)->picture;
}

void PieceCache::Clear() {
    Free(newer_);
    Free(older_);
}
