// The pictures of the windows, built into the program.
#pragma once

#include <string_view>

#include "vcl/buttons.h"
#include "vcl/extctrls.h"

// The bytes of a picture by its file name ("Splash.jpg"); empty for an unknown name.
std::string_view PictureBytes(std::string_view name);

// Puts the picture into the image: a JPEG for a ".jpg" name, else a bitmap.
void LoadPicture(TImage* image, std::string_view name);

// Gives the button its picture (a bitmap).
void LoadGlyph(TSpeedButton* button, std::string_view name);
