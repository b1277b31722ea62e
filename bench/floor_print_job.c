/* The print job floor: the bytes of a captured job, each by its own write call, to a device.
 * Usage: floor_print_job JOB-FILE DEVICE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s JOB-FILE DEVICE\n", argv[0]);
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  unsigned char* job = malloc((size_t)st.st_size + 1);
  if (job == NULL) return 1;
  for (off_t got = 0; got < st.st_size;) {
    ssize_t n = read(in, job + got, (size_t)(st.st_size - got));
    if (n <= 0) return 1;
    got += n;
  }
  close(in);
  int out = open(argv[2], O_WRONLY);
  if (out < 0) return 1;
  for (off_t i = 0; i < st.st_size; ++i) {
    if (write(out, &job[i], 1) != 1) return 1;
  }
  close(out);
  free(job);
  return 0;
}
