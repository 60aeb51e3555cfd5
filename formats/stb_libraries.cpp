// The one translation unit that compiles the header-only glyph rasteriser
// (stb_truetype) and image writer (stb_image_write) the figure writers use,
// so that every platform runs the same code under the project's own
// floating-point flags.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
