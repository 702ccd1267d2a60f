# The error log without a name goes to the current directory; a log that cannot be written is
# reported once and the command goes on.
$ mkdir src && qvx32w a -t arc src/missing.txt
qvx32w: No file matches src/missing.txt
[1]
$ ls && grep -c 'No file matches' QVX_ERR.txt
QVX_ERR.txt
arc.qvx
src
1
$ qvx32w a -tnodir/log.txt arc src/missing.txt
qvx32w: No file matches src/missing.txt
qvx32w: Unable to write the error log nodir/log.txt
[1]
