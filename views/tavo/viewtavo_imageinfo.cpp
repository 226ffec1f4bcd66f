/*
 * The image information group: the size, pixel type, bytes per row and
 * frame, offsets and buffer layout of the images the application gets,
 * all from the camera output type and the grab area; only the pixel type
 * is written by the application.
 */
#include "viewtavo.h"

#include <algorithm>
#include <string.h>
#include <vector>

#include "grabbase3.h"
#include "imageprocess.h"
#include "property.h"
#include "valuetable.h"
#include "zeloerr.h"

namespace {

enum : int {
	ATTR_SIZE = 0x14000,	   // readable, a size the view derives
	ATTR_FIXED = 0x210000,	   // readable, affects the data stream, one value
	ATTR_CHOOSABLE = 0x230000, // the same, writable
	PIXELTYPE_MONO16 = 2,	   // IMAGE PIXEL TYPE "MONO16"
};

// A null property counts as unreadable, so callers can pass the result of work_property straight
// in without a check of their own.
int readable(zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

// The fallback covers both an absent property and one that is present but not readable, so a
// missing binning or bundle number can be read as 1 and still be used in the size arithmetic.
double value_or(zelo_property *p, double fallback)
{
	return readable(p) ? p->get_value(0) : fallback;
}

void one_value(zelo_property *p, int attr, int value)
{
	if (p == nullptr)
		return;
	p->set_attribute(attr);
	p->support_modearray(&value, 1);
}

// The bounds are worked out in 64-bit integers because a bundle of frames can pass the 32-bit
// range; a double still holds such byte counts exactly up to 2^53.
void long_range(zelo_property *p, long long min, long long max, long long step)
{
	if (p == nullptr)
		return;
	p->set_attribute(ATTR_SIZE);
	p->support_range((double)min, (double)max, (double)step);
}

void force(zelo_property *p, double value)
{
	if (p != nullptr)
		p->set_value(value, 0, 1);
}

/* A value the grabber's thread reads for every frame (the stamp
 * producers): written only when it changes, so a refresh during a capture
 * leaves it alone. */
void force_changed(zelo_property *p, double value)
{
	if (p != nullptr && p->get_value(0) != value)
		p->set_value(value, 0, 1);
}

/* The image rows of w pixels and the step rows grow by. */
long long image_rowbytes(const streamtype &st, long long w)
{
	return viewtavo::bytes_for_pixels(st, w);
}

// The step is the bytes of one channel, rounded up, times the channels: 12-bit mono gives 1 + 1 =
// 2, 8-bit colour gives 1 * 3 = 3. It serves as both the minimum and the step of the row and frame
// ranges.
long long image_rowstep(const streamtype &st)
{
	const int bits = st.bits();
	const long long b = bits / 8 + (bits % 8 != 0 ? 1 : 0);
	const uint32_t kind = st.kind();
	const long long c = streamtype_is_colorkind(kind) ? 3 : 1;
	if (st.packedoutput)
		return 3;
	long long s = b * c;
	// These kinds halve an even step only; an odd one stays, so a one-byte step does not fall to
	// 0.
	if ((kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400) && s % 2 == 0)
		s /= 2;
	return s;
}

} // namespace

// Works from the camera's own output word instead of the application's image format. The word
// splits into depth (low 7 bits), layout, container and taps; the result is n times bytes per
// channel times channels. For example 0x8008 has depth 8 and a three-channel layout, so 100 pixels
// take 300 bytes, while 0x0010 takes 200.
long long viewtavo::device_bytes_for_pixels(int32_t word, long long n)
{
	const uint32_t w = (uint32_t)word;
	const int bits = (int)(w & 0x7F);
	const uint32_t layout = w & 0xFC80, container = w & 0x300;
	const long long c = (layout == 0x8000 || layout == 0x8800 || layout == 0x9000 || layout == 0x9800) ? 3 : 1;
	long long b;
	// This test has to come before the container tests: 0x8208 carries container 0x200 and would
	// otherwise be counted as two bytes per channel. Bit 0x800 is masked out, so either setting of
	// it matches.
	if ((w & ~0x800u) == 0x8208 || (w & ~0x800u) == 0x40008008) {
		b = 1;
	} else if (container == 0x100) {
		b = 1;
	} else if (container == 0x300) {
		b = 2;
	} else if (container == 0x200 || (container == 0 && bits % 8 != 0)) {
		// The whole bytes of a channel, before the partial one is added: container 0x200 fixes
		// them at 1, container 0 takes them from the depth, so 12 bits give 1 here and b becomes 2
		// below. The two layout cases that return early also bypass the taps handling at the end.
		const long long b0 = container == 0x200 ? 1 : bits / 8;
		// One and a half times the whole bytes per pixel: at 12 bits, 2048 pixels take 2048 * 3 *
		// 1 / 2 = 3072 bytes.
		if (layout == 0x3000 || layout == 0x7000 || layout == 0x7400)
			return n * 3 * b0 / 2;
		// Five pixels share eight bytes, so 2560 pixels take 4096.
		if (layout == 0xD000)
			return n / 5 * 8;
		b = b0 + 1;
	} else {
		// Only container 0 with a depth divisible by 8 gets here, so the division is exact.
		b = bits / 8;
	}
	const uint32_t taps = w & 0xFF0000;
	// With these taps a line of layout 0x3000 takes twice the bytes, except at 12 bits, where two
	// pixels take three units of b: 2048 pixels with b = 1 give 3072 bytes instead of 4096.
	if ((taps == 0x800000 || taps == 0x880000 || taps == 0xA00000) && layout == 0x3000)
		return bits == 12 ? n / 2 * 3 * b * c : 2 * n * b * c;
	return n * b * c;
}

// Builds the list of depths the application may choose from, then locks the property if only one
// is left. It reads m_datatype as it stands before the value half of the same refresh assigns it
// anew, so the list follows the data type last in force.
void viewtavo::update_bitperchannel_attributes(const streamtype &st)
{
	zelo_property *p = work_property(ZELO_IDPROP_BITPERCHANNEL);
	if (p == nullptr)
		return;
	p->reset_support();
	// These attributes survive only in the branch where ADS is supported; the other branches
	// replace them with set_attribute.
	translate_attributes(p, &tavocmd.ADS);
	const cmd_ADS &ads = tavocmd.ADS;
	const int D = m_datatype;
	// The same three types that update_properties_imageinformation assigns at a depth of 8.
	const bool eightbit_type = D == 1 || D == 0x400 || D == 0x40000;
	const bool by_binning = (tavocmd.optflags12 & OPTFLAGS12_BITS_BY_READOUTMODE) != 0;
	const int binning = (int)value_or(work_property(ZELO_IDPROP_BINNING), 1);

	/* The camera's own depths without 8 and 24 (the colour ones). */
	auto deep_list = [&](std::vector<int> &out) {
		const array_long *list = ads.get_support_array();
		for (int i = 0; list != nullptr && i < list->count(); i++) {
			const int v = list->values()[i];
			if (v != 8 && v != 24)
				out.push_back(v);
		}
		// std::unique drops adjacent duplicates only, so the list must be sorted first. The model
		// 115 default further down also relies on the lowest depth being in front.
		std::sort(out.begin(), out.end());
		out.erase(std::unique(out.begin(), out.end()), out.end());
	};
	std::vector<int> values;
	// Three sources for the list: the camera's ADS depths, a fixed single depth, or the pair in
	// bitsperchannel_list. With ADS depths 8, 12 and 16, an eight-bit data type offers just 8,
	// while data type 2 normally offers 12 and 16.
	if (!by_binning || binning != 1) {
		if (ads.is_supported()) {
			if (eightbit_type) {
				values.push_back(8);
			} else {
				std::vector<int> deep;
				deep_list(deep);
				if (D == 0 && (deep.empty() || (!by_binning && tavocmd.cameramodel == 106)))
					values.push_back(8);
				else if (!by_binning && value_or(work_property(ZELO_IDPROP_IMAGEPIXELTYPE), 0) == 3)
					values.push_back(12);
				else
					values = deep;
				// A camera that reports nothing but 8 and 24 leaves the deep list empty; 8 keeps
				// the property from ending up without a value.
				if (values.empty())
					values.push_back(8);
			}
		} else if (!by_binning) {
			p->set_attribute(ATTR_FIXED);
			values.push_back(st.bits());
		} else {
			p->set_attribute(ATTR_CHOOSABLE);
			// The two entries may be equal; they then collapse into one and the property loses its
			// writable attribute below.
			values.push_back(tavocmd.bitsperchannel_list[0]);
			values.push_back(tavocmd.bitsperchannel_list[2]);
			std::sort(values.begin(), values.end());
			values.erase(std::unique(values.begin(), values.end()), values.end());
		}
	} else {
		p->set_attribute(ATTR_FIXED);
		// Colour is given here as bits per pixel, not per channel: a depth of 8 becomes 24.
		values.push_back(streamtype_is_colorkind(st.kind()) ? st.bits() * 3 : st.bits());
	}
	p->support_modearray(values.data(), (int)values.size());
	if (tavocmd.cameramodel == 115 && values.size() > 1 && values[0] == 12 &&
	    std::find(values.begin(), values.end(), 16) != values.end())
		p->set_valuedefault(16);
	// Has to follow the branches above, since ATTR_CHOOSABLE would set the writable bit again.
	if (values.size() == 1)
		p->remove_attribute(ZPROP_ATTR_WRITABLE);
	p->set_attribute_readylocked();
}

// Either half can be asked for alone. When both run, attributes go first, because a value is cut
// to the range in force when it is written. The byte counts all derive from the stream type, the
// copy area, the bundle count and the footer, so a change to one formula usually needs its range
// changed as well.
int viewtavo::update_properties_imageinformation(const TAVO_COMMAND &, int values, int attributes)
{
	update_property_imagepixeltype(values, attributes);
	streamtype st;
	get_cameraoutput_type(st, 0);
	const bool colour = streamtype_is_colorkind(st.kind());
	// Set while the camera is being opened; the stamp producer lists, the fixed top offsets and
	// the starting bit type are set up only then.
	const bool initial = m_opening != 0;
	const bool qvt = is_cameraoutput_qvtformat() != 0;
	const bool grabstamps = is_support_grabtimestamp() != 0;

	if (attributes) {
		update_bitperchannel_attributes(st);
		zelo_property *colortype = work_property(ZELO_IDPROP_COLORTYPE);
		if (colortype != nullptr) {
			if (tavocmd.RGB.is_supported()) {
				const int list[] = { 1, 2 };
				colortype->set_attribute(ATTR_FIXED);
				colortype->support_modearray(list, 2);
			} else if (colour) {
				const int list[] = { 2, 3 };
				colortype->set_attribute(ATTR_CHOOSABLE);
				colortype->support_modearray(list, 2);
			} else {
				one_value(colortype, ATTR_FIXED, 1);
			}
			colortype->set_attribute_readylocked();
		}
		if (tavocmd.channel_count > 0)
			one_value(work_property(ZELO_IDPROP_NUMBEROFCHANNEL), ZPROP_ATTR_READABLE, tavocmd.channel_count);
		if (initial) {
			std::vector<int> producers = { grabstamps ? 4 : 2 };
			if (tavocmd.is_support_qvtformat())
				producers.push_back(5);
			zelo_property *time = work_property(ZELO_IDPROP_TIMESTAMPPRODUCER);
			if (time != nullptr) {
				time->set_attribute(ZPROP_ATTR_READABLE);
				time->support_modearray(producers.data(), (int)producers.size());
			}
			// The frame stamp list reuses the vector: only its first entry differs from the time
			// stamp list, and the optional 5 stays.
			producers[0] = 2;
			zelo_property *frame = work_property(ZELO_IDPROP_FRAMESTAMPPRODUCER);
			if (frame != nullptr) {
				frame->set_attribute(ZPROP_ATTR_READABLE);
				frame->support_modearray(producers.data(), (int)producers.size());
			}
		}
	}

	if (values) {
		zelo_property *colortype = work_property(ZELO_IDPROP_COLORTYPE);
		if (colortype != nullptr) {
			const double now = colortype->get_value(0);
			// A colour camera keeps a valid choice of 2 or 3 and falls back to 2 from anything
			// else, for instance from the 1 a mono mode left behind.
			force(colortype, colour ? (now == 2 || now == 3 ? now : 2) : 1);
		}
		zelo_property *bits = work_property(ZELO_IDPROP_BITPERCHANNEL);
		const bool by_binning = (tavocmd.optflags12 & OPTFLAGS12_BITS_BY_READOUTMODE) != 0;
		// When the readout mode decides the depth, the user's last choice is restored; otherwise
		// the property follows the camera's output.
		if (bits != nullptr)
			force(bits, by_binning ? bits->get_userset_lastvalue() : st.bits());
		if (tavocmd.cameramodel == 97)
			set_output_lutwindow((int)value_or(bits, st.bits()), st.kind());
		if (tavocmd.channel_count > 0)
			force(work_property(ZELO_IDPROP_NUMBEROFCHANNEL), tavocmd.channel_count);

		const int depth = st.bits();
		const double ctype = value_or(colortype, 1);
		// Colour type 3 selects 0x400 or 0x1000, any other 0x40000 or 0x100000. A colour depth
		// above 16 leaves m_datatype as it was.
		if (colour) {
			if (depth == 8)
				m_datatype = ctype == 3 ? 0x400 : 0x40000;
			else if (depth <= 16)
				m_datatype = ctype == 3 ? 0x1000 : 0x100000;
		} else {
			// Twelve-bit mono becomes type 4 only while the image pixel type is 3; with another
			// pixel type the same depth gives 2.
			m_datatype = depth == 8 ? 1
				     : depth == 12 && value_or(work_property(ZELO_IDPROP_IMAGEPIXELTYPE), 0) == 3 ? 4
													    : 2;
		}
		if (initial) {
			m_bitstype = colour ? 4 : 1;
			if (bits != nullptr)
				bits->set_userset_lastvalue(tavocmd.bitsperchannel_list[0], 1);
		}
		force_changed(work_property(ZELO_IDPROP_TIMESTAMPPRODUCER), qvt ? 5 : grabstamps ? 4 : 2);
		force_changed(work_property(ZELO_IDPROP_FRAMESTAMPPRODUCER), qvt ? 5 : 2);
		// Run a second time now that the depth and m_datatype are settled; the buffer pixel type
		// further down is copied from the image pixel type.
		update_property_imagepixeltype(values, attributes);
	}

	GRABAREAUNIT unit;
	GRABAREA grab{}, copy{};
	// Without a grab area no size can be derived. The depth, colour and data type above are
	// already refreshed, the sizes keep their former values, and the call still reports success.
	if (get_grabareaunit(unit, 0, 0) != 1 || get_grabarea(unit, grab, copy) != 1)
		return 1;
	long long W = unit.hsize_max;
	// Rounds the widest line up to a multiple of word13: 2050 with a word13 of 16 becomes 129 * 16
	// = 2064.
	if (unit.word13 > 0)
		W = (W + unit.word13 - 1) / unit.word13 * unit.word13;
	const long long Hmax = unit.vsize_max;
	const long long hc = copy.height;
	int footer = 0, footeroffset = 0;
	// Zero stands for no footer, so the sums below can add it unconditionally.
	if (get_append_footerinfo(footer, footeroffset) <= 0)
		footer = 0;
	const long long s = image_rowstep(st);
	const int N = (int)value_or(work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER), 1);
	zelo_property *number = work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	const int Nmax = number != nullptr ? (int)number->get_valuemax() : 1;
	const uint32_t word = (uint32_t)st.value;
	// The mask leaves out bit 0x20000000, so a top digit of 5 or 7 counts as a bundle, as does an
	// emulated one. Only 5 is a plain bundle, and the ranges below treat the two differently.
	const bool bundle = (word & 0xD0000000) == 0x50000000 || is_framebundle_emulation();
	const bool plainbundle = (word & 0xF0000000) == 0x50000000;
	/* Two-view cameras keep the frame and offset sizes per view. */
	const bool percopy = count_viewcopies(ZELO_IDPROP_IMAGEFRAMEBYTES) == 4;
	// Image sizes follow twoview and buffer sizes follow multiview. A camera with just the split
	// flag therefore has per-view image sizes but a single buffer size.
	const bool multiview = is_onecamera_multiview_mode() != 0;
	const bool twoview = multiview || (tavocmd.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) != 0;

	if (attributes) {
		for (int id : { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_FRAMEWIDTH })
			long_range(work_property(id), 1, W, 1);
		for (int id : { ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_FRAMEHEIGHT })
			long_range(work_property(id), 1, Hmax, 1);
		for (int id : { ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH, ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT })
			long_range(work_property(id), 0, 0, 0);
		const long long R = image_rowbytes(st, W);
		long_range(work_property(ZELO_IDPROP_FRAMEROWBYTES), s, R, s);
		// One image row of a bundle holds a whole frame, so its bytes are the frame row times the
		// copy height: a 4096-byte row and 8 lines give 32768.
		const long long k = bundle ? hc : 1;
		long_range(work_property(ZELO_IDPROP_IMAGEROWBYTES), s * k, R * k, s * k);
		long long F = R * Hmax, fs = s;
		long_range(work_property(ZELO_IDPROP_FRAMEFRAMEBYTES), s, F, s);
		// A plain bundle scales the full frame and its step by the current count N. Other bundles
		// are bounded by the largest count times the current subarray, and their step stays that
		// of one row.
		if (plainbundle) {
			fs *= N;
			F *= N;
		} else if (bundle) {
			const double vs = value_or(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0);
			const double hs = value_or(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0);
			F = (long long)Nmax * (long long)vs * image_rowbytes(st, (long long)hs);
		}
		if (!percopy) {
			long_range(work_property(ZELO_IDPROP_IMAGEFRAMEBYTES), fs, F + footer, fs);
			if (initial)
				long_range(work_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0, 0, 0);
		} else {
			image_copy_ranges(fs, F, footer, twoview, initial);
		}
		zelo_property *pixeltype = work_property(ZELO_IDPROP_BUFFERPIXELTYPE);
		if (pixeltype != nullptr) {
			static const struct {
				uint32_t datatype;
				int pixeltype;
			} rows[] = { { 1, 1 }, { 2, 2 }, { 0x40000, 33 }, { 0x100000, 34 }, { 0x400, 41 }, { 0x1000, 42 }, { 0, 0 } };
			std::vector<int> types;
			// Capability bits are turned into pixel types; the entry with data type 0 ends the
			// table, so new rows must go before it.
			for (int i = 0; rows[i].datatype != 0; i++)
				if (m_capability_datatype & rows[i].datatype)
					types.push_back(rows[i].pixeltype);
			if (is_support_pixeltype_packedmono12())
				types.push_back(3);
			std::sort(types.begin(), types.end());
			types.erase(std::unique(types.begin(), types.end()), types.end());
			pixeltype->set_attribute(ATTR_SIZE);
			pixeltype->support_modearray(types.data(), (int)types.size());
		}
		const long long rb = R * k;
		// Buffer ranges step by 1, not by the image step, because the value may be a row in the
		// camera's own layout, which need not be a multiple of that step.
		long_range(work_property(ZELO_IDPROP_BUFFERROWBYTES), s * k, plainbundle ? Hmax * R : rb, 1);
		if (!percopy) {
			long_range(work_property(ZELO_IDPROP_BUFFERFRAMEBYTES), fs, F + footer, 1);
			long_range(work_property(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0, F + footer, 1);
		} else {
			buffer_copy_ranges(fs, F, footer, multiview);
		}
	}

	if (values) {
		const long long w = copy.width, h = copy.height;
		for (int id : { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_FRAMEWIDTH })
			force(work_property(id), (double)w);
		for (int id : { ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_FRAMEHEIGHT })
			force(work_property(id), (double)h);
		force(work_property(ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH), 0);
		force(work_property(ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT), 0);
		const long long r = image_rowbytes(st, w);
		force(work_property(ZELO_IDPROP_FRAMEROWBYTES), (double)r);
		force(work_property(ZELO_IDPROP_FRAMEFRAMEBYTES), (double)(r * h));
		long long I = r * h;
		// With 4096-byte rows, 8 lines and 100 frames the image row becomes 32768 bytes and the
		// image 3276800.
		if (bundle) {
			force(work_property(ZELO_IDPROP_IMAGEROWBYTES), (double)(r * h));
			I = r * h * N;
		} else {
			force(work_property(ZELO_IDPROP_IMAGEROWBYTES), (double)r);
		}
		if (!percopy) {
			force(work_property(ZELO_IDPROP_IMAGEFRAMEBYTES), (double)(I + footer));
			if (initial)
				force(work_property(ZELO_IDPROP_IMAGETOPOFFSETBYTES), 0);
		} else {
			// Copy 1 describes both views together and copies 2 and 3 one view each. The footer is
			// counted once, in the total: with I = 1000 and a footer of 16 they read 2016, 1000
			// and 1000.
			if (twoview) {
				force(get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 1), (double)(2 * I + footer));
				force(get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 2), (double)I);
				force(get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 3), (double)I);
			} else {
				force(get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 0), (double)(I + footer));
			}
			if (initial)
				for (int c = 0; c < 3; c++)
					force(get_viewcopy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, c), 0);
			/* View 2 starts behind view 1. */
			zelo_property *second = get_viewcopy(ZELO_IDPROP_IMAGEFRAMEBYTES, 2);
			// Read back from the property instead of taken from I, so the offset agrees with the
			// size actually stored. An emulated bundle divides it by N, which puts view 2 one
			// frame behind view 1 instead of one bundle.
			double behind = second != nullptr ? second->get_value(0) : 0;
			if (is_framebundle_emulation() && N > 0)
				behind /= N;
			force(get_viewcopy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 3), behind);
		}

		// By default the buffer is laid out exactly like the image. If the application can reach
		// the primary buffers, rows span the grab area in the camera's layout and T locates the
		// copy area inside: with word 0x0010, width 2048, top 4 and left 8, R is 4096 and T is 4 *
		// 4096 + 16 = 16400.
		long long R = r, Fb = r * h, T = 0;
		if (is_support_primaryattachbuffer() || is_support_localprimarybuffer()) {
			R = device_bytes_for_pixels(st.value, grab.width);
			Fb = grab.height * R;
			T = copy.top * R + device_bytes_for_pixels(st.value, copy.left);
		}
		force(work_property(ZELO_IDPROP_BUFFERROWBYTES), (double)R);
		// Only the frame size grows with the bundle; T stays the offset within the first frame.
		if (bundle)
			Fb *= N;
		if (!percopy) {
			force(work_property(ZELO_IDPROP_BUFFERFRAMEBYTES), (double)(Fb + footer));
			force(work_property(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), (double)T);
		} else {
			// Unlike the image sizes, each view's buffer carries its own footer, so the total is
			// twice the sum of frame and footer.
			if (multiview) {
				force(get_viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 1), (double)(2 * (Fb + footer)));
				force(get_viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 2), (double)(Fb + footer));
				force(get_viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 3), (double)(Fb + footer));
			} else {
				force(get_viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 0), (double)(Fb + footer));
			}
			for (int c = 0; c < 3; c++)
				force(get_viewcopy(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, c), (double)T);
			// View 2 begins after one full buffer frame, footer included, plus the same inner
			// offset T as view 1.
			zelo_property *second = get_viewcopy(ZELO_IDPROP_BUFFERFRAMEBYTES, 2);
			force(get_viewcopy(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 3),
			      (second != nullptr ? second->get_value(0) : 0) + (double)T);
		}
		set_dimension_param(st, grab, copy, 0);
		force(work_property(ZELO_IDPROP_BUFFERPIXELTYPE), value_or(work_property(ZELO_IDPROP_IMAGEPIXELTYPE), 0));
	}
	if (percopy) {
		/* The properties read as the copy of the form in use. */
		const struct {
			int id;
			bool both;
		} shown[] = { { ZELO_IDPROP_IMAGEFRAMEBYTES, twoview },
			      { ZELO_IDPROP_IMAGETOPOFFSETBYTES, twoview },
			      { ZELO_IDPROP_BUFFERFRAMEBYTES, multiview },
			      { ZELO_IDPROP_BUFFERTOPOFFSETBYTES, multiview } };
		// Copy 1 is shown when both views are in use, copy 0 otherwise. This has to come last,
		// after the copies have their final ranges and values; the p != from test avoids copying a
		// property onto itself.
		for (const auto &one : shown) {
			zelo_property *p = work_property(one.id);
			zelo_property *from = get_viewcopy(one.id, one.both ? 1 : 0);
			if (p != nullptr && from != nullptr && p != from)
				p->copy_attributes(from, 1);
		}
	}
	return 1;
}

// Sets the ranges that the per-view image sizes are later written against. The total in copy 1
// allows two frames and one footer, matching the values update_properties_imageinformation forces.
void viewtavo::image_copy_ranges(long long s, long long F, long long footer, bool twoview, bool initial)
{
	const int id = ZELO_IDPROP_IMAGEFRAMEBYTES, top = ZELO_IDPROP_IMAGETOPOFFSETBYTES;
	const bool split = tavocmd.cmdtype_scanmode() == 40 ||
			   (tavocmd.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) != 0 || get_sensormode() == 14;
	zelo_property *holder = get_viewcopy(id, split ? 1 : 0);
	if (holder != nullptr)
		holder->set_attribute(ATTR_SIZE);
	if (twoview) {
		for (int c : { 2, 3 })
			if (zelo_property *p = get_viewcopy(id, c))
				p->support_range((double)s, (double)F, (double)s);
		if (zelo_property *p = get_viewcopy(id, 1))
			p->support_range((double)s, (double)(2 * F + footer), (double)s);
	} else if (zelo_property *p = get_viewcopy(id, 0)) {
		p->support_range((double)s, (double)(F + footer), (double)s);
	}
	if (initial) {
		for (int c = 0; c < 3; c++) {
			zelo_property *p = get_viewcopy(top, c);
			if (p == nullptr)
				continue;
			// Only copies 0 and 1 are ever shown as the property itself, so only they need the
			// readable attribute.
			if (c < 2)
				p->set_attribute(ATTR_SIZE);
			p->support_range(0, 0, 0);
		}
	}
	// The bound for view 2's offset is the maximum of copy 1, so it must be read after the ranges
	// above are set; without that copy the range shrinks to 0.
	zelo_property *all = get_viewcopy(id, 1);
	if (zelo_property *p = get_viewcopy(top, 3))
		p->support_range(0, all != nullptr ? all->get_valuemax() : 0, 0);
}

// The buffer counterpart of image_copy_ranges: the step is 1, both views carry a footer, and the
// top offsets may be nonzero because the copy area can lie inside the grab area.
void viewtavo::buffer_copy_ranges(long long s, long long F, long long footer, bool multiview)
{
	const int id = ZELO_IDPROP_BUFFERFRAMEBYTES, top = ZELO_IDPROP_BUFFERTOPOFFSETBYTES;
	for (int c = 0; c < 2; c++) {
		if (zelo_property *p = get_viewcopy(id, c))
			p->set_attribute(ATTR_SIZE);
		if (zelo_property *p = get_viewcopy(top, c))
			p->set_attribute(ATTR_SIZE);
	}
	/* The ranges hold the footer each view's buffer frame carries: a
	 * range without it would cut the value below the bytes sent. */
	if (multiview) {
		for (int c : { 2, 3 })
			if (zelo_property *p = get_viewcopy(id, c))
				p->support_range((double)s, (double)(F + footer), 1);
		if (zelo_property *p = get_viewcopy(id, 1))
			p->support_range((double)s, (double)(2 * (F + footer)), 1);
	} else if (zelo_property *p = get_viewcopy(id, 0)) {
		p->support_range((double)s, (double)(F + footer), 1);
	}
	for (int c = 0; c < 3; c++)
		if (zelo_property *p = get_viewcopy(top, c))
			p->support_range(0, (double)(F + footer), 0);
	// Taken after copy 1 has its new range, so view 2's offset may reach anywhere in the combined
	// buffer.
	zelo_property *all = get_viewcopy(id, 1);
	if (zelo_property *p = get_viewcopy(top, 3))
		p->support_range(0, all != nullptr ? all->get_valuemax() : 0, 0);
}

// Works out one window and gives the same five numbers to the grabber and, if there is one, to the
// image process, so both map pixels alike. The grabber must exist before this is called.
void viewtavo::set_output_lutwindow(int bits, uint32_t layout)
{
	const TAVO_COMMAND &t = tavocmd;
	// Keeps the shift below within range; a depth outside 1 to 16 is treated as 16. M is the
	// largest pixel value, 4095 at 12 bits.
	if (bits < 1 || bits > 16)
		bits = 16;
	const int32_t M = (1 << bits) - 1;
	/* flags, input low, input high, output low, output high */
	int32_t w[5] = {};
	// With ADS supported, a layout other than 0x3000 leaves all five numbers zero, and they are
	// still handed on.
	if (t.ADS.is_supported()) {
		if (layout == 0x3000) {
			const int32_t window[5] = { (int32_t)0xC000000F, 0, M, 0, M };
			memcpy(w, window, sizeof(w));
		}
	} else if (read_property_int(ZELO_IDPROP_SUBTRACT, 0) == 2) {
		/* The subtracted image keeps its top, shifted by the camera's
		 * offset unless the camera keeps that offset itself. */
		const bool spx2 = !t.SMD.is_same('N') && t.SPX.get_value() == 2;
		// At 14 bits with spx2 the top is 16380 and the shift 3, so at offset level 0 inputs 3 to
		// 16383, the full 14-bit maximum, map to 0 to 16380.
		const int32_t top = spx2 && bits == 14 ? 0x3FFC : 0xFFF;
		const int32_t shift = spx2 ? 3 : 0;
		const int32_t window[5] = { (int32_t)0x8000000F, t.lut_offset_level == 0 ? shift : 0,
					    t.lut_offset_level == 0 ? shift + top : top, 0, top };
		memcpy(w, window, sizeof(w));
	} else {
		/* Without subtraction the camera's floor stays the darkest value. */
		const int32_t floor = t.SMD.is_same('N') || t.SPX.get_value() == 1 ? 1 : 7;
		// Input and output spans are equally long, so contrast is unchanged. At 12 bits with a
		// floor of 7, level 0 maps 7..4095 onto itself, while a positive level maps 0..4088 to
		// 7..4095.
		const int32_t window[5] = { (int32_t)0x8000000F, t.lut_offset_level <= 0 ? floor : 0,
					    t.lut_offset_level <= 0 ? M : M - floor, floor, M };
		memcpy(w, window, sizeof(w));
	}
	GRAB_LUTPARAM grab = { w[0], w[1], w[2], w[3], w[4] };
	m_grabber->set_lutparam(grab);
	COPYLUTPARAM copy = { w[0], w[1], w[2], w[3], w[4] };
	if (m_imageprocess != nullptr)
		m_imageprocess->set_lutparam(copy);
}

// The data type is changed first and the property written only if that succeeds, so a refusal
// leaves the old pixel type in place. The affected groups are marked before update_capabilities
// runs, and the result of setvalue_datatype is what the caller gets.
int viewtavo::set_propertyvalue_imageinformation(zelo_property *p, double value)
{
	if (!(p->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_IMAGEPIXELTYPE)
		return ZELOERR_NOPROPERTY;
	const int r = setvalue_datatype(get_datatype_from_pixeltype(value));
	if (r < 0)
		return r;
	uint32_t groups = TAVOGROUP_IMAGEINFORMATION | TAVOGROUP_READOUTAREA;
	// The ALU group is refreshed only on cameras that support BGO.
	if (tavocmd.BGO.is_supported())
		groups |= TAVOGROUP_ALU;
	/* Scan-mode type 27 reads its lines slower binned, and at 16 bits
	 * over a 4096-pixel line: the line interval's least count (and its
	 * default) follow, and with them the exposure and the timing. */
	if (tavocmd.cmdtype_scanmode() == 27) {
		const int binning = read_property_int(ZELO_IDPROP_BINNING, 1);
		// Binning is tested first, so a binned readout gets 180 whatever the pixel type; unbinned
		// MONO16 at a CAI_H of 4096 gets 320, and everything else 160.
		int least = 160;
		if (binning != 1)
			least = 180;
		else if (tavocmd.CAI_H.get_value() == 4096 && value == PIXELTYPE_MONO16)
			least = 320;
		set_hln_minimum(least);
		groups |= TAVOGROUP_EXPOSURE | TAVOGROUP_SYNCHRONOUSTIMING;
	}
	m_groupupdate[0] |= groups;
	m_groupupdate[1] |= groups;
	p->set_value(value);
	update_capabilities();
	return r;
}

int viewtavo::inquire_propertyvalue_imageinformation(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}
