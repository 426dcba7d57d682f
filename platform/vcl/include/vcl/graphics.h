// Colours, fonts and pictures. Main thread only.
//
// Differs from the library it stands in for: fonts and colours map to Qt's; bitmaps load
// through Qt's image readers, JPEG through libjpeg; no canvas drawing.
#pragma once

#include <memory>

#include "vcl/classes.h"
#include "vcl/sets.h"

class QImage;

// A colour as the library stores it: 0x00BBGGRR, or a system colour (0x80000000 + index).
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clGrayText = static_cast<TColor>(0x80000011u);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012u);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
inline constexpr TColor clInfoBk = static_cast<TColor>(0x80000018u);

// The 0x00BBGGRR value of a colour; system colours give the classic scheme's values.
TColor ColorToRGB(TColor color);
TColor RGB(int red, int green, int blue);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int RUSSIAN_CHARSET = 204;

class TFont : public TPersistent {
  public:
    TFont();
    String Name() const { return name_; }
    void SetName(const String& name);
    int Size() const { return size_; }
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    int Charset() const { return charset_; }
    void SetCharset(int charset);

    void Assign(TPersistent* Source) override;

    // Runs after each change that alters the font.
    TNotifyEvent OnChange;

  private:
    void Changed();
    String name_ = "MS Sans Serif";
    int size_ = 8;
    TColor color_ = clWindowText;
    TFontStyles style_;
    int charset_ = DEFAULT_CHARSET;
};

// A picture's content: an image of some kind.
class TGraphic : public TPersistent {
  public:
    ~TGraphic() override;
    int Width() const;
    int Height() const;
    bool Empty() const;
    // Raise EInvalidGraphic when the data is no picture of this kind, EFOpenError when the file
    // cannot be read.
    virtual void LoadFromFile(const String& fileName);
    virtual void LoadFromBytes(const std::string& bytes) = 0;
    const QImage& Image() const;

  protected:
    TGraphic();
    void SetImage(const QImage& image);

  private:
    std::unique_ptr<QImage> image_;
};

class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

// Bitmaps and the other formats the image library reads.
class TBitmap : public TGraphic {
  public:
    TBitmap() = default;
    void LoadFromBytes(const std::string& bytes) override;
    void Assign(TPersistent* Source) override;
};

// JPEG pictures, decoded with libjpeg.
class TJPEGImage : public TGraphic {
  public:
    TJPEGImage() = default;
    void LoadFromBytes(const std::string& bytes) override;
    void Assign(TPersistent* Source) override;
};

// Holds one graphic; LoadFromFile chooses the kind by the file's extension (.jpg, .jpeg as
// JPEG, anything else as a bitmap).
class TPicture : public TPersistent {
  public:
    TPicture();
    ~TPicture() override;
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(TGraphic* graphic);  // copies it
    void LoadFromFile(const String& fileName);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

  private:
    std::unique_ptr<TGraphic> graphic_;
};
