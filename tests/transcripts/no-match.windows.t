# Adding a name or mask that matches no file still writes the archive (holding only the password
# marker entry) but says so and ends with status 1.
$ mkdir src
$ qvx32w a arc src/missing.txt
qvx32w: No file matches src\missing.txt
[1]
$ qvx32w a arc 'src/nomatch*.c'
qvx32w: No file matches src\nomatch*.c
[1]
$ qvx32w l arc
 File name   Date time   Size   [%]
