#pragma once
// Small helpers of the standard functions: picture files and other files, the random numbers,
// key codes, search patterns and text tokens. Paths use "/"; a name written with "\" is read
// with "/" in its place.
#include <QString>
#include <QVariantList>
#include <cstdint>

namespace kz_stdfu_mod {

// The full path of a picture: a name with a drive (":\") or a network prefix ("\\"), or an
// absolute path, as it is; any other under the picture folder GraphPath. "" for an empty name,
// a missing file or any error.
QString ResolvePicturePath(const QString& name);

// True when the directory listing finds a file for the name ("*" and "?" match as wildcards in
// its last part); false for a folder, a missing file or any error.
bool FileExists(const QString& name);
// -1 when FileExists, else 0.
int16_t IsFile(const QString& name);
// Deletes the file; true when that raised no error.
bool DeleteFile(const QString& name);
// The file name (without folder) that the directory listing finds for the path; "" on error.
QString DirName(const QString& path);

// The whole content of an existing file (UTF-8); "" for a blank name or a missing file.
QString ReadTextFile(const QString& name);
QString ReadTextFileIfNamed(const QString& name);
// For a non-empty text: writes it into a new file (created exclusively, mode 0600) with a
// temporary name in folder (or the temporary folder) and returns the name; "" otherwise.
QString WriteTempTextFile(const QString& text, const QString& folder = QString());
// A free name "_kz0dddd.TMP" in folder (or the temporary folder, then the program's folder);
// after eleven taken names in each, "Error Cannot Open File in " and the folder are shown and
// the last name drawn is returned. The name is not created.
QString MakeTempFileName(const QString& folder = QString());
// The folder of temporary files: TEMP, else TMP (each trimmed), else the system's; ends in "/".
QString TempFolder();

// Starts the program with its arguments and waits until it ends; returns 0.
int ShellAndWait(const QString& program, const QString& arguments);

// Every run of blanks reduced to one blank.
QString CollapseBlanks(const QString& text);
// The first token of text: a token in double quotes (a doubled quote inside is one quote), or
// everything up to the first blank; text keeps the rest, trimmed and followed by one blank. ""
// (and text unchanged) when no blank or closing quote follows.
QString NextToken(QString& text);

// Mode 0 writes the elements of the lists (and of lists inside them) into a text file, one a
// line: texts in double quotes, numbers as text, dates as #yyyy-mm-dd#, flags as #TRUE#/#FALSE#.
// Unless force is -1 it writes only into a file that exists already; with -1 an empty name takes
// a new temporary file, whose name fileName receives. Any other mode reads the values back into
// the elements in the same order (each keeps its type), from the file when it exists, else from
// the text of fileName itself; with deleteAfter non-zero the file is deleted after reading.
void SaveOrLoadArrays(QString& fileName, int16_t mode, int16_t deleteAfter, int16_t force, QVariantList& arrays);

// "*", the trimmed text, "*", with "%" as "*" and "_" as "?": the wildcards of the scratch
// database's pattern match (GLOB).
QString MakeLocalLikePattern(const QString& text);
// Whether the text matches a local pattern: "*" any run of characters, "?" any one character,
// "#" any one digit, "[...]" any one of the listed characters ("a-z" a range, "!" first: none of
// them); every other character matches itself exactly.
bool MatchesLocalLike(const QString& text, const QString& pattern);
// True for a key code below 32 (backspace, Enter, Esc...).
bool IsControlKey(int keyCode);

// The next random number in [0, 1); seeds from the clock first unless seeded before.
double RandomNumber();
// Restarts the generator from the seed: the same seed gives the same sequence.
void SeedRandom(double seed);
// Seeds the generator from the clock.
void SeedRandomFromClock();

// The machine's name and the user's name, at most length characters, trimmed.
QString WorkstationName(int length);
QString NetworkUserName(int length);

}  // namespace kz_stdfu_mod

namespace kz_sysfn_mod {
// Returns 1 for more than 32768 seconds or fewer than 0; otherwise blocks the thread (no event
// processing) for that many seconds and returns 0.
int16_t WaitSeconds(int32_t seconds);
}  // namespace kz_sysfn_mod
