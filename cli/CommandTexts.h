/*
 * Fixed message texts and the usage screen that the command processor writes to the messages
 * window or raises in exceptions. Several texts are joined with a name: kDirectory and kNotExists
 * go around a directory, and kArchiveNotFound is followed directly by the archive name.
 * kNotValidInteger is filled by Format with the text StrToInt refused. The usage lines are
 * produced by UsageLines, which fills in the placeholder for this system's default error log.
 */
#pragma once
// Every text the command processor shows.

#include <array>
#include <string>
#include <vector>

#include "engine/EngineTexts.h"

namespace qvx::texts {

// The letters listed here are the same set ParseWords accepts.
inline constexpr const char* kInvalidCommand =
    "Invalid command. Regular commands: a,b,e,x,u,d,l,r,s,m";
inline constexpr const char* kDirectory = "Directory ";
inline constexpr const char* kNotExists = " not exists";
inline constexpr const char* kInvalidArchiveName = "Invalid archive name";
inline constexpr const char* kArchiveNotFound = "Archive not found ";
inline constexpr const char* kArchiveIsSplit = "Archive is split";
inline constexpr const char* kUsePassword = "Use password !";
// Its "%s" receives the whole text given to StrToInt, blanks included.
inline constexpr const char* kNotValidInteger = "'%s' is not a valid integer value";

// Split and merge.
inline constexpr const char* kFileNotFound = "File not found ";
inline constexpr const char* kBeginSplit = "Begin Split ";
inline constexpr const char* kEndSplit = "End   Split ";
inline constexpr const char* kBeginMerging = "Begin Merging ";
inline constexpr const char* kEndMerging = "End   Merging ";
inline constexpr const char* kSplitCountError = "Error, split files count, in ";
inline constexpr const char* kInvalidSplitSize = "Invalid split size ";
inline constexpr const char* kNotSplit = "Not a split file ";
inline constexpr const char* kPieceNameTaken = "Cannot merge, the piece name is taken: ";

// The usage screen has exactly 46 lines. Among them, only the -t line holds a "%s", where
// UsageLines puts kDefaultErrorLogFileName. The default split size in the s line matches
// kDefaultSplitSize, 1456000 bytes, and changing one means changing the other.
inline constexpr std::array<const char*, 46> kUsage = {
    "QVX32W.exe, 8.10.2001",
    "Syntax:",
    "  QVX32W <Command> <Switchers> <Archive> [<Destianation>] [<FileName>]",
    "Commands:",
    "  a : add (or update) files from directory (and subdir) to archive with paths",
    "      QVX32 a <Switches> <ArchiveName> <WildcardFileName>",
    "  b : add (or update) files from directory (and subdir), without paths",
    "  e : extract files from archive without paths",
    "      QVX32 e <Switches> <ArchiveName> <DestianationPath> [<WildcardFileName>]",
    "  x : extract files with paths",
    "  d : delete files from archive",
    "  u : update files: QVX32 u <Switches> <ArchiveName> <WildcardFileName>",
    "  r : rename file from archive to NewFileName",
    "  l : list archive files: QVX32 l [-i] <ArchiveName> <WindlcardFileName>",
    "  m : merge split archive (files): QVX32 m <ArchiveName>",
    "  s [-@<SizeInByte>]: split file (default size 1456000 bytes)",
    "Destination path:",
    "  destination path must specified for extract command (<e>,<x>),",
    "  for current directory use \".\" character",
    "Switchers:",
    "  -m : add files <a>,<b>, use maximum compression level",
    "  -d : add files <a>,<b>, use default compression level",
    "  -f : add files <a>,<b>, use fastest compression level",
    "  -h : add files <a>,<b>, without hidden files",
    "  -s : add files <a>,<b>, without system files",
    "  -r : add files <a>,<b>, without read only files",
    "  -i : list archive file <l>, without information of file sizes",
    "  -o : refresh only same or older files, for add, update, extract commands",
    "  -w<FileName> :without files <FileName> (add,extract,list,delete,update)",
    "  -$<Folder> : extract <x><e>, files behind <Folder> directory and subpaths",
    "  -#<LowLevelSubDirNumber> : add <a><b> or extract <x><e> files",
    "                            from max.low level subdirectory",
    "  -p<password> : password specification (password allowed chars: 0..9, A..z, _, -",
    "  -t[<ErrorLogFileName>] create error log file ErrorLogFileName default is \"%s\"",
    "Examples:",
    " qvx32w a aaa \\db\\*.*  (add all files and subdir_files from \"db\" with paths)",
    " qvx32w a -s aaa \"c:\\program files\\*.*\" (add no system files)",
    " qvx32w a -w*.hlp aaa *.*  (add all files without \"*.hlp\" files)",
    " qvx32w b aaa *.*  (add all files (and subdir_files) without paths)",
    " qvx32w e aaa backup\\ (extract without paths)",
    " qvx32w e aaa backup\\ *.dbf (extract \"*.dbf\" files to \"backup\" directory)",
    " qvx32w x aaa backup\\ (extract with paths)",
    " qvx32w l aaa *.dbf (list archive files)",
    " qvx32w d aaa \\db\\*.dbf (delete \"dbf\" files from archive)",
    " qvx32w s x.dat (split \"x.dat\" file to the files with default size 1456000 bytes",
    " qvx32w m x.dat (merging split files \"x.dat\" (x.dat1,x.dat2...))",
};

// The usage text as it is shown, with this system's default error log filled in.
inline std::vector<std::string> UsageLines() {
  std::vector<std::string> lines;
  // Reserving once gives room for all 46 lines.
  lines.reserve(kUsage.size());
  // Every line goes through Format with the log name, whether or not it holds a "%s".
  for (const char* line : kUsage) lines.push_back(Format(line, kDefaultErrorLogFileName));
  return lines;
}

}  // namespace qvx::texts
