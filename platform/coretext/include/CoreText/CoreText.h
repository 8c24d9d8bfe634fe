// Linux stand-in for the CoreText umbrella header: only the subset that the font code uses.
#pragma once

#include <CoreText/CTFont.h>
#include <CoreText/CTFontDescriptor.h>
#include <CoreText/CTFontManager.h>
