# Refused commands and failures, with their exit statuses.
$ qvx32w c arc
Invalid command. Regular commands: a,b,e,x,u,d,l,r,s,m
[3]
$ qvx32w --help | head -3
QVX32W.exe, 8.10.2001
Syntax:
  QVX32W <Command> <Switchers> <Archive> [<Destianation>] [<FileName>]
$ qvx32w a arc '/nodir/*.*'
Directory \nodir not exists
[3]
$ ls
$ qvx32w l missing
Archive not found missing.qvx
qvx32w: Archive not found missing.qvx
[2]
$ qvx32w d missing '*'
Archive not found missing.qvx
qvx32w: Archive not found missing.qvx
[2]
# A file that is not an archive is never written over.
$ echo 'not an archive' > bad.qvx && qvx32w l bad
qvx32w: The archive file appears to be corrupted
Invalid archive bad.qvx
[2]
$ qvx32w a bad bad.qvx
qvx32w: The archive file appears to be corrupted
Invalid archive bad.qvx
[2]
$ cat bad.qvx
not an archive
$ qvx32w a arc bad.qvx > /dev/null && qvx32w e -#x arc out
qvx32w: 'x' is not a valid integer value
[2]
$ qvx32w x nomatch out
Archive not found nomatch.qvx
qvx32w: Archive file not found
[2]
$ qvx32w x '' out
Invalid archive name
[3]
# Split and merge of a file that is not there are failures.
$ qvx32w s data
File not found data.qvx
qvx32w: File not found data.qvx
[2]
$ qvx32w m data
File not found data.qvx
qvx32w: File not found data.qvx
[2]
