# The usage text, as a terminal shows it on this system.
$ qvx32w --help
QVX32W.exe, 8.10.2001
Syntax:
  QVX32W <Command> <Switchers> <Archive> [<Destianation>] [<FileName>]
Commands:
  a : add (or update) files from directory (and subdir) to archive with paths
      QVX32 a <Switches> <ArchiveName> <WildcardFileName>
  b : add (or update) files from directory (and subdir), without paths
  e : extract files from archive without paths
      QVX32 e <Switches> <ArchiveName> <DestianationPath> [<WildcardFileName>]
  x : extract files with paths
  d : delete files from archive
  u : update files: QVX32 u <Switches> <ArchiveName> <WildcardFileName>
  r : rename file from archive to NewFileName
  l : list archive files: QVX32 l [-i] <ArchiveName> <WindlcardFileName>
  m : merge split archive (files): QVX32 m <ArchiveName>
  s [-@<SizeInByte>]: split file (default size 1456000 bytes)
Destination path:
  destination path must specified for extract command (<e>,<x>),
  for current directory use "." character
Switchers:
  -m : add files <a>,<b>, use maximum compression level
  -d : add files <a>,<b>, use default compression level
  -f : add files <a>,<b>, use fastest compression level
  -h : add files <a>,<b>, without hidden files
  -s : add files <a>,<b>, without system files
  -r : add files <a>,<b>, without read only files
  -i : list archive file <l>, without information of file sizes
  -o : refresh only same or older files, for add, update, extract commands
  -w<FileName> :without files <FileName> (add,extract,list,delete,update)
  -$<Folder> : extract <x><e>, files behind <Folder> directory and subpaths
  -#<LowLevelSubDirNumber> : add <a><b> or extract <x><e> files
                            from max.low level subdirectory
  -p<password> : password specification (password allowed chars: 0..9, A..z, _, -
  -t[<ErrorLogFileName>] create error log file ErrorLogFileName default is "\QVX_ERR.txt"
Examples:
 qvx32w a aaa \db\*.*  (add all files and subdir_files from "db" with paths)
 qvx32w a -s aaa "c:\program files\*.*" (add no system files)
 qvx32w a -w*.hlp aaa *.*  (add all files without "*.hlp" files)
 qvx32w b aaa *.*  (add all files (and subdir_files) without paths)
 qvx32w e aaa backup\ (extract without paths)
 qvx32w e aaa backup\ *.dbf (extract "*.dbf" files to "backup" directory)
 qvx32w x aaa backup\ (extract with paths)
 qvx32w l aaa *.dbf (list archive files)
 qvx32w d aaa \db\*.dbf (delete "dbf" files from archive)
 qvx32w s x.dat (split "x.dat" file to the files with default size 1456000 bytes
 qvx32w m x.dat (merging split files "x.dat" (x.dat1,x.dat2...))
# Without arguments: there is no window yet, so the usage text and the status of a refusal.
$ qvx32w > usage.txt; status=$?; head -2 usage.txt; exit $status
QVX32W.exe, 8.10.2001
Syntax:
[3]
