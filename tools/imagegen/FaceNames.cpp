/*
 * Turns eye and face values into the letters, suffixes and labels used in file names and on the
 * images, and fills file-name patterns with them. FaceSuffix and FormatFaceFileName both build on
 * EyeLetter and FaceLetter, so a changed letter shows up in both.
 */
#include "imagegen/FaceNames.h"

namespace imagegen {

char EyeLetter(Eye eye) { return eye == Eye::Left ? 'l' : 'r'; }

char FaceLetter(Face face) {
    switch (face) {
        case Face::Left: return 'l';
        case Face::Right: return 'r';
        case Face::Up: return 'u';
        case Face::Down: return 'd';
        case Face::Front: return 'f';
        case Face::Back: return 'b';
    }
    // Reached only by a value cast from outside the enum.
    return '?';
}

std::string FaceSuffix(Eye eye, Face face) { return std::string{'_', EyeLetter(eye), FaceLetter(face)}; }

std::string FaceLabel(Eye eye, Face face) {
    const char* name = "";
    switch (face) {
        case Face::Left: name = "LEFT"; break;
        case Face::Right: name = "RIGHT"; break;
        case Face::Up: name = "UP"; break;
        case Face::Down: name = "DOWN"; break;
        case Face::Front: name = "FRONT"; break;
        case Face::Back: name = "BACK"; break;
    }
    return std::string(name) + (eye == Eye::Left ? " L" : " R");
}

std::string FormatFaceFileName(std::string_view pattern, std::string_view slug, Eye eye, Face face) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        // Replaces one token at i and moves past it. The value goes straight to out and is not
        // scanned again, so a slug containing "{eye}" stays as it is.
        auto take = [&](std::string_view token, std::string_view value) {
            if (pattern.substr(i, token.size()) != token) return false;
            out += value;
            i += token.size();
            return true;
        };
        if (take("{slug}", slug) || take("{suffix}", FaceSuffix(eye, face)) ||
            take("{eye}", std::string(1, EyeLetter(eye))) || take("{face}", std::string(1, FaceLetter(face))))
            continue;
        // Text that matches no token, such as "{x}", is copied character by character.
        out += pattern[i++];
    }
    return out;
}

}  // namespace imagegen
