// The distortion table memory of a simulated confocal unit: the table text a
// sub-unit keeps (header, sections of polynomials, values in half or single
// floats, each 4-character group stored reversed in 512-byte blocks), built
// from given polynomials, with the damaged variants the reader must refuse,
// and the description lines that place it in the simulated camera's space.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace selvatable {

constexpr uint64_t PRIMARY = 0xFFFFF8000000ull;
constexpr uint64_t PRIMARYSTEP = 0x80000, FALLBACKSTEP = 0x40000;

inline uint64_t primary(int n) { return PRIMARY + (uint64_t)n * PRIMARYSTEP; }
inline uint64_t fallback(int n) { return PRIMARY + (uint64_t)n * FALLBACKSTEP; }

// One section: rows[i] = (a, b, c) gives source row a j^2 + b j + c of
// output row i, cols[j] likewise the source column of output column j.
struct section {
	int width, height, zoom;
	std::vector<double> rows, cols;
};

// Every output pixel from its own source pixel.
inline section identity(int width, int height, int zoom)
{
	section s = { width, height, zoom, {}, {} };
	for (int i = 0; i < height; i++)
		s.rows.insert(s.rows.end(), { 0, 0, (double)i });
	for (int j = 0; j < width; j++)
		s.cols.insert(s.cols.end(), { 0, 0, (double)j });
	return s;
}

// The six sections of a unit, every one the identity at width x lines.
inline std::vector<section> six_identities(int width)
{
	std::vector<section> out;
	for (int zoom = 1; zoom <= 2; zoom++)
		for (int lines : { 960, 480, 240 })
			out.push_back(identity(width, lines, zoom));
	return out;
}

struct options {
	int version = 1;
	bool lowercase = false;
	// Added to the true total length (a wrong total).
	int64_t totaladjust = 0;
	bool zeroheaderlength = false;
	bool zerototal = false;
	bool zerosectionlength = false;
	// Values written per section beyond (W + H) x 3.
	int extravalues = 0;
	// Declared sizes instead of the real ones (an oversize section).
	int declaredwidth = 0, declaredheight = 0;
	// The version text ("0001", "0002" or another).
	std::string versiontext;
};

inline uint16_t to_half(double v)
{
	uint16_t sign = v < 0 ? 0x8000 : 0;
	double a = fabs(v);
	if (a == 0)
		return sign;
	int e = 0;
	double m = frexp(a, &e); // a = m 2^e, m in [0.5, 1)
	int exponent = e - 1 + 15;
	if (exponent <= 0) // subnormal
		return (uint16_t)(sign | (uint16_t)lround(a / ldexp(1.0, -24)));
	long mant = lround((m * 2 - 1) * 1024);
	if (mant == 1024) {
		mant = 0;
		exponent++;
	}
	if (exponent > 31)
		exponent = 31;
	return (uint16_t)(sign | exponent << 10 | (uint16_t)mant);
}

class writer
{
public:
	explicit writer(bool lowercase) : m_lower(lowercase) {}
	// A group of four characters, stored reversed.
	void group(const std::string &four)
	{
		for (int i = 3; i >= 0; i--)
			m_text.push_back(i < (int)four.size() ? four[(size_t)i] : '0');
	}
	void hex(uint32_t v, int digits)
	{
		char t[16];
		snprintf(t, sizeof(t), m_lower ? "%0*x" : "%0*X", digits, v);
		for (int i = 0; i < digits; i += 4)
			group(std::string(t + i, 4));
	}
	// Pads with NULs to the next block when `bytes` would cross its end.
	void keep_in_block(size_t bytes)
	{
		const size_t used = m_text.size() % 512;
		if (used + bytes > 512)
			m_text.append(512 - used, '\0');
	}
	std::string &text() { return m_text; }

private:
	bool m_lower;
	std::string m_text;
};

// The memory text of a table.
inline std::string table(const std::vector<section> &sections, const options &o = options())
{
	const int valuebytes = o.version == 2 ? 8 : 4;
	int64_t total = 0;
	for (const section &s : sections)
		total += 28 + ((int64_t)s.width + s.height) * 3 * valuebytes;
	total += o.totaladjust;
	writer w(o.lowercase);
	w.group("QVTC");
	w.group(o.versiontext.empty() ? (o.version == 2 ? "0002" : "0001") : o.versiontext);
	w.hex(o.zeroheaderlength ? 0 : 24, 4);
	w.hex(o.zerototal ? 0 : (uint32_t)total, 8);
	w.group("0000");
	for (const section &s : sections) {
		w.keep_in_block(28);
		w.group("DIST");
		w.group("0000");
		w.hex(o.zerosectionlength ? 0 : 28, 4);
		w.group("0000");
		w.hex((uint32_t)(o.declaredwidth ? o.declaredwidth : s.width), 4);
		w.hex((uint32_t)(o.declaredheight ? o.declaredheight : s.height), 4);
		w.group(std::to_string(s.zoom) + "000");
		std::vector<double> values = s.rows;
		values.insert(values.end(), s.cols.begin(), s.cols.end());
		for (int i = 0; i < o.extravalues; i++)
			values.push_back(0);
		for (double v : values) {
			if (o.version == 2) {
				const float f = (float)v;
				uint32_t bits;
				memcpy(&bits, &f, 4);
				w.hex(bits, 8);
			} else {
				w.hex(to_half(v), 4);
			}
		}
	}
	return w.text();
}

// Description lines placing `text` at `address`: a zeroed area of whole
// blocks (and one more, so that the memory after the table reads empty),
// then the text of each block.
inline std::string description(uint64_t address, const std::string &text)
{
	const size_t blocks = text.size() / 512 + 2;
	char line[96];
	snprintf(line, sizeof(line), "area 0x%llX %zu\n", (unsigned long long)address, blocks * 512);
	std::string out = line;
	for (size_t at = 0; at < text.size(); at += 512) {
		std::string chunk = text.substr(at, 512);
		chunk = chunk.substr(0, strnlen(chunk.c_str(), chunk.size()));
		if (chunk.empty())
			continue;
		snprintf(line, sizeof(line), "area.text 0x%llX ", (unsigned long long)(address + at));
		out += line + chunk + "\n";
	}
	return out;
}

// A memory of the tables for the unit tests: bytes by address, read in
// blocks as the camera answers the view.
class memory
{
public:
	void place(uint64_t address, const std::string &text) { m_areas[address] = text; }
	// Copies the 512 bytes at `address` (zeros where nothing is); false
	// for an address in `failing`.
	bool read(uint64_t address, char *block)
	{
		m_reads.push_back(address);
		for (uint64_t f : failing)
			if (f == address)
				return false;
		memset(block, 0, 512);
		for (const auto &a : m_areas) {
			if (address >= a.first && address < a.first + a.second.size()) {
				const size_t off = (size_t)(address - a.first);
				const size_t n = a.second.size() - off < 512 ? a.second.size() - off : 512;
				memcpy(block, a.second.data() + off, n);
			}
		}
		return true;
	}
	const std::vector<uint64_t> &reads() const { return m_reads; }
	std::vector<uint64_t> failing;

private:
	std::map<uint64_t, std::string> m_areas;
	std::vector<uint64_t> m_reads;
};

} // namespace selvatable
