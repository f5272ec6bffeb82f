// The one translation unit that holds stb_image's implementation: the
// content-recognised formats only (PNG, BMP, GIF; JPEG goes to libjpeg-turbo),
// no file I/O.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 32767
#include <stb_image.h>
