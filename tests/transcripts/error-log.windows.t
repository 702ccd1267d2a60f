# The error log without a name goes to the root of the current drive, outside this directory; a
# named log collects the errors, and a log that cannot be written is reported once and the
# command goes on.
$ mkdir src && qvx32w a -tLog.txt arc src/missing.txt
qvx32w: No file matches src\missing.txt
[1]
$ ls && grep -c 'No file matches' log.txt
arc.qvx
log.txt
src
1
$ qvx32w a -tnodir/log.txt arc src/missing.txt
qvx32w: No file matches src\missing.txt
qvx32w: Unable to write the error log nodir\log.txt
[1]
