/* The camera module's frame processor: copies a region of a frame into the
 * caller's buffer and on the way unpacks 12-bit packed pixels, reorders the
 * rows of two-tap sensors, applies an orientation, makes a display bitmap,
 * applies the 3 x 3 high-contrast filter or a distortion correction, and
 * expands frames in the maker's run-length format. */
#pragma once

#include <atomic>
#include <stdint.h>

#include "copyimagebase.h"
#include "copylut.h"

class qthreadcopyimage;

typedef int32_t IMAGEPROCESS_TYPE;

enum : int32_t {
	IMAGEPROCESS_KIND_MASK = 0x7,
	IMAGEPROCESS_KIND_PIXELS = 1,
	IMAGEPROCESS_KIND_PACKED12 = 2,
	IMAGEPROCESS_KIND_QVTFORMAT = 4,
	IMAGEPROCESS_PACKING_MASK = 0x300,
	IMAGEPROCESS_PACKING_2TAP = 0x100,
	IMAGEPROCESS_PACKING_FILTERABLE = 0x200,
	IMAGEPROCESS_PACKING_MONO = 0x300,
	IMAGEPROCESS_ORIENTATION_MASK = 0x70000,
	IMAGEPROCESS_BITMAP_MASK = 0x300000,
	IMAGEPROCESS_BITMAP8 = 0x100000,
	IMAGEPROCESS_BITMAP24 = 0x200000,
	IMAGEPROCESS_LAYOUT_MASK = 0x70000000,
};

enum : int32_t {
	IMAGEPROCESS_FLAG_HIGHCONTRAST = 0x1,
	IMAGEPROCESS_FLAG_DISTORTION = 0x2,
};

/* Image format record: the first 32 bytes are kept. */
struct IMAGEPROCESS_IMAGEFORMAT {
	int32_t size;
	int32_t reserved1;
	int32_t width;
	int32_t height;
	int32_t reserved2;
	int32_t reserved3;
	int32_t pixelkind; /* 1: 8-bit; 3, 5: 12-bit; other: 16-bit */
	int32_t reserved4;
};

struct distortion_coef4 {
	double w[4];
};

class imageprocess
{
public:
	imageprocess();
	~imageprocess();

	imageprocess(const imageprocess &) = delete;
	imageprocess &operator=(const imageprocess &) = delete;

	int set_imageformat(IMAGEPROCESS_IMAGEFORMAT format);
	int set_lutparam(COPYLUTPARAM &param);
	int set_bmplutparam(COPYLUTPARAM &param);
	int set_highcontrast_param(int n, double *weights, int offset, int gain);
	int setup_distortion_param(distortion_coef4 *&weights, int **&offsets, int columns, int rows,
				   int p1, int p2, int p3);
	void enable_copythread(int on);

	void set_processflags(int32_t flags) { m_procflags = flags; }
	void set_edgeflags(int32_t flags) { m_edgeflags = flags; }
	void set_dataalignment(int32_t bytes) { m_alignment = bytes; }
	/* Bytes a maker-format frame may occupy (the capture frame size); 0
	 * leaves the frame's own length as the only bound. */
	void set_qvtformat_framelimit(int64_t bytes) { m_qvtlimit = bytes; }

	int copy_frame(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
		       IMAGEPROCESS_TYPE type, int x, int y, int width, int height, void *reserved);

	int get_qvtformat_footerinfo(const char *frame, unsigned short &framestamp,
				     unsigned long &counter, unsigned short &third);
	int replace_data(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
			 IMAGEPROCESS_TYPE type, int x, int y, int width, int height, void *saved,
			 int offset, int length);

	/* Header checks of a maker-format frame (signature, versions, reserved
	 * word, length, frame kind), bounded by framebytes when positive. */
	static int check_qvtformat_header(const uint8_t *frame, int64_t framebytes);
	/* Run-length extraction over a frame of framebytes bytes. */
	static int extract_qvtformat(void *dst, int dst_rowbytes, const uint8_t *frame,
				     int64_t framebytes, int alignment, int x, int y, int width,
				     int height);
	static int read_qvtformat_footer(const uint8_t *frame, int64_t framebytes,
					 unsigned short &framestamp, unsigned long &counter,
					 unsigned short &third);

	int _copy_frame_qvtformat_extraction_runlength(IMAGEPROCESS_TYPE type, void *dst,
						       int dst_rowbytes, const char *frame,
						       int src_rowbytes, int x, int y, int width,
						       int height);

	const uint16_t *get_lut_first() const { return m_lut.lut; }
	const uint16_t *get_lut_second() const { return m_lut.lut2; }
	/* Unpacks rows of packed Mono12 as the copy and the workers do it; end
	 * (when set) is one past the source frame's last byte, from where the
	 * bytes of a word count as 0. */
	void unpack_mono12(void *dst, int dst_rowbytes, const char *src, int src_rowbytes,
			   int pixels, int rows, int x, int y, const std::atomic<int> *abort,
			   const char *end = nullptr) const;

	static constexpr int WORKERS = 4;
	static constexpr int WORKER_WAIT_MS = 1000;

	struct part {
		uint8_t *dst;
		int32_t dst_rowbytes;
		const uint8_t *src;
		int32_t src_rowstep;
		int32_t x, y, width, height;
		/* The source bytes the part may read: [begin, end). */
		const uint8_t *begin;
		const uint8_t *end;
	};

private:
	/* The source frame: rows of rowbytes bytes from bytes. */
	struct frame {
		const uint8_t *bytes;
		int64_t rows;
		int64_t rowbytes;
	};
	int do_copy_frame_process(void *dst, int dst_rowbytes, void *src, int src_rowbytes,
				  IMAGEPROCESS_TYPE type, int x, int y, int width, int height);
	int copy_part(const part &p, IMAGEPROCESS_TYPE type);
	int64_t part_rowreach(const part &p, IMAGEPROCESS_TYPE type) const;
	int copy_part_of_frame(const part &p, int64_t row0, int64_t rowdelta, const frame &f,
			       IMAGEPROCESS_TYPE type);
	int copy_part_aside(const part &p, int64_t k0, int64_t k1, int64_t row0, int64_t rowdelta,
			    const frame &f, int64_t reach, IMAGEPROCESS_TYPE type);
	int copy_part_pixels(const part &p, IMAGEPROCESS_TYPE type);
	int copy_part_packed(const part &p, IMAGEPROCESS_TYPE type);
	void copy_part_bitmap(const part &p, IMAGEPROCESS_TYPE type);
	void copy_part_distortion(const part &p);

	IMAGEPROCESS_IMAGEFORMAT m_format = {};
	copylut_state m_lut;
	copylut_state m_bmplut;

	int32_t m_kernelsize = 0;
	int m_weighted = 0;
	double m_weights[25] = {};
	int32_t m_offset = 0;
	double m_gain = 0;

	uint8_t *m_distortion = nullptr;
	int64_t m_distortionbytes = 0;
	int32_t m_distparam[3] = {};
	distortion_coef4 *m_distweights = nullptr;
	int **m_distoffsets = nullptr;
	int32_t m_distcolumns = 0;
	int32_t m_distrows = 0;
	int m_distvalid = 0;

	int32_t m_procflags = 0;
	int32_t m_alignment = 0;
	int32_t m_edgeflags = 0;
	int64_t m_qvtlimit = 0;

	int m_threadswitch = 0;
	qthreadcopyimage *m_workers[WORKERS] = {};
};
