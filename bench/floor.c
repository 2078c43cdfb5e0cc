/* The floor of one run: the same file requests that hello makes, with no other
 * work. It opens the message file for reading and writing (created empty when
 * missing), finds its length the way hello does (position, end, back), moves to
 * the record and reads 80 bytes, looks at the note's name (what stands there,
 * its mode and owner, whether it has extended attributes to keep), creates the
 * note under a temporary name of random digits beside it (made exclusively, no
 * more open than the earlier note), looks at what the new file got, writes it
 * as six pieces (greeting, line end, record, line end, blank, line end),
 * closes the message file, sends the note to the disk, closes it and moves it
 * into place, and where the note is new sends the folder to the disk too.
 *
 * Built with HELLO_FLOOR_READS_CLOCK it also reads the local time once, as any
 * program must that picks its greeting and its record by the clock: the C
 * library then loads the time zone, which the file requests alone never do. */
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static const char kGreeting[] = "GOOD DAY ! :";
static const char kLineEnd[] = "\r\n";
static const char kBlank[] = " ";

int main(void) {
  char record[80] = {0};
#ifdef HELLO_FLOOR_READS_CLOCK
  struct timespec now;
  struct tm local;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &local);
  record[0] = (char)local.tm_hour;
#endif
  const int message = open("message", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (message < 0) return 75;
  const off_t here = lseek(message, 0, SEEK_CUR);
  const off_t length = lseek(message, 0, SEEK_END);
  lseek(message, here, SEEK_SET);
  const off_t records = length / 80;
  const off_t record_start = records > 1 ? (records / 2) * 80 : 0;
  lseek(message, record_start, SEEK_SET);
  if (read(message, record, sizeof record) < 0) return 57;
  const int earlier = open("hello.bb", O_RDWR | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  struct stat old = {0}, fresh = {0};
  if (earlier >= 0 && fstat(earlier, &old) != 0) return 75;
  unsigned number = 0;
  if (getrandom(&number, sizeof number, GRND_NONBLOCK) < 0) number = 1;
  char name[] = ".hello.bb.00000000";
  for (int digit = 0; digit < 8; ++digit) name[10 + digit] = "0123456789abcdef"[(number >> (28 - 4 * digit)) & 0xF];
  const int note = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, earlier >= 0 ? old.st_mode & 0777 : 0666);
  if (note < 0) return 75;
  if (earlier >= 0) {
    if (fstat(note, &fresh) != 0 || flistxattr(earlier, NULL, 0) < 0) return 75;
    close(earlier);
  }
  const struct {
    const char* bytes;
    size_t count;
  } pieces[6] = {{kGreeting, sizeof kGreeting - 1}, {kLineEnd, 2}, {record, sizeof record},
                 {kLineEnd, 2},                    {kBlank, 1},   {kLineEnd, 2}};
  for (int index = 0; index < 6; ++index) {
    if (write(note, pieces[index].bytes, pieces[index].count) != (ssize_t)pieces[index].count) return 61;
  }
  close(message);
  if (fsync(note) != 0) return 57;
  close(note);
  if (rename(name, "hello.bb") != 0) return 57;
  if (earlier < 0) {
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
  return 0;
}
