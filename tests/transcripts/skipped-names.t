# A file whose name holds a backslash has no Windows form: it is skipped and named as it is on disk.
$ mkdir src && printf 'a\n' > src/a.txt && printf 'b\n' > 'src/back\slash.txt'
$ qvx32w a arc 'src/*'
qvx32w: Skipped $TMP/src/back\slash.txt: name cannot be written in Windows form
Skipped $TMP/src/back\slash.txt: name cannot be written in Windows form
Adding $TMP/src/a.txt ................................. 100%
[1]
$ qvx32w l -i arc
$TMP/src/a.txt
