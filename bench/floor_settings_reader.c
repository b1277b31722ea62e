/* The settings reader floor: reads a file in 512-byte blocks and tests every byte for a field
 * separator (comma, CR, LF) or the end mark (Ctrl-Z), counting the bytes of the first field.
 * Usage: floor_settings_reader FILE */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  unsigned char block[512];
  unsigned long first = 0;
  int inFirst = 1;
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      const unsigned char c = block[i];
      if (c == ',' || c == '\r' || c == '\n' || c == 0x1A) {
        inFirst = 0;
      } else if (inFirst) {
        ++first;
      }
    }
  }
  close(fd);
  return first > 0 ? 0 : 1;
}
