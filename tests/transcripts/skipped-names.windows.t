# A Linux file whose name holds a backslash, seen through Wine, cannot be opened by a Windows
# program: it is reported, the other files are stored, and the status says so.
$ mkdir src && printf 'a\n' > src/a.txt && printf 'b\n' > 'src/back\slash.txt'
$ qvx32w a arc 'src/*'
Adding $TMP\src\a.txt ............................... 100%
qvx32w: Unable to open file ($TMP\src\back\slash.txt)
Unable to open file ($TMP\src\back\slash.txt)
[1]
$ qvx32w l -i arc
$TMP\src\a.txt
