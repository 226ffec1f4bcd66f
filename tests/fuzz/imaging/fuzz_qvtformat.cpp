// Frames in the maker's format come from the camera: the header checks,
// the run-length expansion, the trailer and the unchanged copy must stay
// inside the frame and the destination whatever the bytes say.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "copyimage_qvtformat.h"
#include "imageprocess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The first four bytes choose the region and the alignment; the rest
	// is the frame, in a buffer of exactly its size.
	if (size < 4)
		return 0;
	const int x = data[0] & 0x1F, y = data[1] & 0x1F;
	const int width = (data[2] & 0x3F) + 1, height = (data[3] & 0x1F) + 1;
	const int alignment = (data[3] & 0x80) ? 16 : 0;
	std::vector<uint8_t> frame(data + 4, data + size);
	if (frame.empty())
		return 0;

	std::vector<uint16_t> dst((size_t)width * height);
	imageprocess::extract_qvtformat(dst.data(), width * 2, frame.data(), (int64_t)frame.size(), alignment, x, y,
					width, height);

	unsigned short stamp, third;
	unsigned long counter;
	imageprocess::read_qvtformat_footer(frame.data(), (int64_t)frame.size(), stamp, counter, third);

	std::vector<uint8_t> copy(frame.size());
	const int64_t n = copyimage_qvtformat::frame_length(reinterpret_cast<const char *>(frame.data()),
							    (int64_t)frame.size());
	if (n > 0)
		memcpy(copy.data(), frame.data(), (size_t)n);
	return 0;
}
