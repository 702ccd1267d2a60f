# Names in UTF-8 with accented and Cyrillic letters: the listing's columns line up on the terminal,
# each letter taking one column whatever its number of bytes. Sorted by bytes, whatever the locale.
$ mkdir data && printf 'alpha\n' > data/plain.txt && printf 'caf\n' > data/café.txt && printf 'mir\n' > data/Привет.txt && printf 'rain\n' > data/ñandú-résumé.txt
$ touch -d '2001-02-03 04:05:06' data/*
$ qvx32w a arc 'data/*.*' >/dev/null
$ qvx32w l arc | LC_ALL=C sort
 File name                                      Date time            Size   [%]
$TMP/data/café.txt          2001-02-03 04:05:06      4   100
$TMP/data/plain.txt         2001-02-03 04:05:06      6   100
$TMP/data/ñandú-résumé.txt  2001-02-03 04:05:06      5   100
$TMP/data/Привет.txt        2001-02-03 04:05:06      4   100
