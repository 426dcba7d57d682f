/*
 * Decodes the built-in picture bytes into an image or a button's glyph.
 */
#include "pictures.h"

#include <memory>
#include <string>

void LoadPicture(TImage* image, std::string_view name) {
    std::unique_ptr<TGraphic> graphic;
    if (name.ends_with(".jpg"))
        graphic = std::make_unique<TJPEGImage>();
    else
        graphic = std::make_unique<TBitmap>();
    graphic->LoadFromBytes(std::string(PictureBytes(name)));
    // The graphic is freed on return, so the picture must take a copy, not the pointer.
    image->Picture()->SetGraphic(graphic.get());
}

void LoadGlyph(TSpeedButton* button, std::string_view name) {
    button->Glyph()->LoadFromBytes(std::string(PictureBytes(name)));
    button->GlyphChanged();
}
