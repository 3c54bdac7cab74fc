#pragma once
// The two eyes and six faces of a stereo cube render, named as the records
// name them: eye letter l/r, face letter l, r, u, d, f, b, file suffix "_" + both.
#include <array>
#include <string>
#include <string_view>

namespace imagegen {

enum class Eye { Left, Right };
enum class Face { Left, Right, Up, Down, Front, Back };

inline constexpr std::array<Eye, 2> kEyes = {Eye::Left, Eye::Right};
// The order of the twelve face files: the six faces of the left eye, then of the right eye.
inline constexpr std::array<Face, 6> kFaces = {Face::Left, Face::Right, Face::Up, Face::Down, Face::Front, Face::Back};

char EyeLetter(Eye eye);
char FaceLetter(Face face);
// "_lf" for the left eye's front face.
std::string FaceSuffix(Eye eye, Face face);
// "FRONT L": what the face image says on it.
std::string FaceLabel(Eye eye, Face face);

// Expands {slug}, {suffix}, {eye} and {face} in a file-name pattern;
// "{slug}{suffix}.jpg" with slug "lobby" gives "lobby_lf.jpg" for the left front face.
std::string FormatFaceFileName(std::string_view pattern, std::string_view slug, Eye eye, Face face);

}  // namespace imagegen
