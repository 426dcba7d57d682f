/*
 * Holds font settings and decoded pictures, and calls OnChange when a font or a TPicture changes.
 * A graphic reads its whole file into memory, and its own LoadFromBytes decodes that through Qt or
 * libjpeg into a QImage stored by SetImage. TPicture chooses the graphic's class, owns the result
 * and replaces the old one only once the new one is complete. Files that cannot be opened or
 * decoded end in an exception.
 */
#include "vcl/graphics.h"

#include <jpeglib.h>

#include <QImage>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include "file_names.h"

// ---- TFont

TFont::TFont() = default;

void TFont::Changed() {
    if (OnChange) OnChange(this);
}

void TFont::SetName(const String& name) {
    // Setting the same value is silent, so a handler that writes a property back does not call
    // itself forever.
    if (name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetSize(int points) {
    if (points == size_) return;
    size_ = points;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::Assign(TPersistent* Source) {
    if (auto* font = dynamic_cast<TFont*>(Source)) {
        if (font == this) return;
        // Compared before the fields are copied, as afterwards they would always match. Copying
        // the fields directly gives one notification for the whole font instead of one per setter.
        const bool differs = name_ != font->name_ || size_ != font->size_ ||
                             color_ != font->color_ || style_ != font->style_ ||
                             charset_ != font->charset_;
        name_ = font->name_;
        size_ = font->size_;
        color_ = font->color_;
        style_ = font->style_;
        charset_ = font->charset_;
        if (differs) Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TGraphic

TGraphic::TGraphic() : image_(std::make_unique<QImage>()) {}
TGraphic::~TGraphic() = default;

int TGraphic::Width() const {
    return image_->width();
}
int TGraphic::Height() const {
    return image_->height();
}
bool TGraphic::Empty() const {
    return image_->isNull();
}
const QImage& TGraphic::Image() const {
    return *image_;
}
void TGraphic::SetImage(const QImage& image) {
    *image_ = image;
}

void TGraphic::LoadFromFile(const String& fileName) {
    std::ifstream file(HostFileName(fileName), std::ios::binary);
    if (!file) throw EFOpenError("Cannot open file " + fileName);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    LoadFromBytes(bytes.str());
}

// No format is passed, so Qt detects it from the content and other formats it can read load here
// too. A failed decode throws before SetImage, leaving the earlier image in place.
void TBitmap::LoadFromBytes(const std::string& bytes) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size())))
        throw EInvalidGraphic("Bitmap image is not valid");
    SetImage(image);
}

void TBitmap::Assign(TPersistent* Source) {
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        SetImage(graphic->Image());
        return;
    }
    TPersistent::Assign(Source);
}

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and OnJpegError
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted first, into the
// struct in DecodeJpeg's frame, where it can still be read after the jump.
void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

// Decodes the whole picture; false with a message on corrupt data. No C++ object with a
// destructor lives between setjmp and the decoder's calls.
bool DecodeJpeg(const std::string& bytes, QImage& out, std::string& message) {
    jpeg_decompress_struct info{};
    JpegError error{};
    // Fills in the default handlers, so the two replacements below must come after it. The default
    // error_exit would end the process.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    // Changed after setjmp, so without volatile its value would be indeterminate after a longjmp.
    // It is still null if the header fails, and deleting null does nothing.
    QImage* volatile image = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        delete image;
        message = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    // The decoder reads straight from this buffer without copying it, so bytes must stay unchanged
    // until decoding ends.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Must be set between reading the header, which picks defaults, and starting the decoder. It
    // gives three bytes per pixel, matching Format_RGB888.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = new QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // QImage pads rows to a multiple of four bytes, so each row is addressed through scanLine.
        // Reading a row advances output_scanline, which ends the loop.
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // QImage shares its pixels by reference count, so out keeps them when the temporary image is
    // deleted.
    out = *image;
    delete image;
    return true;
}

}  // namespace

void TJPEGImage::LoadFromBytes(const std::string& bytes) {
    if (bytes.size() < 4) throw EInvalidGraphic("JPEG error #42");
    QImage image;
    std::string message;
    if (!DecodeJpeg(bytes, image, message)) throw EInvalidGraphic("JPEG error: " + message);
    SetImage(image);
}

void TJPEGImage::Assign(TPersistent* Source) {
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        SetImage(graphic->Image());
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Stores a copy, so the caller keeps its own graphic. A JPEG stays a TJPEGImage and any other kind
// becomes a TBitmap; null clears the picture. The copy is finished before graphic_ is replaced, so
// passing the graphic already held here works.
void TPicture::SetGraphic(TGraphic* graphic) {
    if (graphic == nullptr) {
        graphic_.reset();
    } else {
        std::unique_ptr<TGraphic> copy;
        if (dynamic_cast<TJPEGImage*>(graphic) != nullptr)
            copy = std::make_unique<TJPEGImage>();
        else
            copy = std::make_unique<TBitmap>();
        copy->Assign(graphic);
        graphic_ = std::move(copy);
    }
    if (OnChange) OnChange(this);
}

void TPicture::LoadFromFile(const String& fileName) {
    String lower;
    for (char c : fileName) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the name decides, ignoring case: "A.JPG" goes to TJPEGImage, and any other ending goes
    // to TBitmap.
    const bool jpeg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
    std::unique_ptr<TGraphic> graphic;
    if (jpeg)
        graphic = std::make_unique<TJPEGImage>();
    else
        graphic = std::make_unique<TBitmap>();
    // If this throws, graphic_ keeps the old picture and OnChange is not called.
    graphic->LoadFromFile(fileName);
    graphic_ = std::move(graphic);
    if (OnChange) OnChange(this);
}

void TPicture::Assign(TPersistent* Source) {
    if (auto* picture = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(picture->Graphic());
        return;
    }
    // Accepts a bare graphic as well as a picture; both go through SetGraphic, which copies and
    // notifies.
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(graphic);
        return;
    }
    TPersistent::Assign(Source);
}
