/*
 * Camera description files of the simulated IIDC2 camera. One "key value"
 * per line, '#' starts a comment. Camera keys:
 *
 *   base 0xFFFFF2000000        register base (the default)
 *   directory N                category count at address 8 (default: up to
 *                              the highest category used, 32 with a vendor
 *                              directory)
 *   category I BASE|absent     base of category I (default I x 0x10000;
 *                              category 0 at 0x8000, since a base of 0
 *                              means absent); "absent" leaves it out of the
 *                              directory while its registers stay in space
 *   vendor offset|block|none   how category 31 leads to the vendor
 *                              directory of categories 32..255: the value
 *                              word of EXPANDED VENDOR UNIQUE OFFSET, its
 *                              value-block offset word, or neither (default
 *                              offset when a category above 31 is used)
 *   vendor.at OFFSET           vendor directory header, from category 31's
 *                              base (default 0x1000)
 *   wordorder coaxpress        supported-value sets in CoaXPress order
 *   footer.layout iidc2|k30910|line   (default by FOOTER FORMAT)
 *   footer.usperframe N        time counter step per footer (default 10000)
 *   footer.attribute N         image attribute word of the footer
 *   area ADDRESS BYTES [readonly] [NAME]   an absolute area of plain bytes
 *   area.text ADDRESS TEXT     text placed in an area (made when needed)
 *   area.word ADDRESS VALUE    one word placed likewise
 *
 * "register NAME" starts a register of the camera's map; its keys follow:
 *
 *   absent                     block present in space, present bit clear
 *   inquiry FLAGS|0xHEX        readable writable effective (the default set
 *                              of named bits), or the whole word
 *   readonly                   clears writable
 *   kind 0xNN                  kind code shown in the inquiry word
 *   default V                  camera default for CONTROL = 4 (sets bit 4);
 *                              rect32: four words
 *   control V                  CONTROL byte; the register has the on/off
 *                              switch (bit 0)
 *   value V                    value word (enum, plain, bb32; int32 raw)
 *   values V ...               supported values of an enum
 *   words W0 W1 W2 W3          the set words at A+12..A+24 as sent
 *   scale NUM DEN              int32 and aint32
 *   range MIN MAX              raw limits, int32 and aint32
 *   implemented BITS           bb32
 *   rectinq S0 ... S9          rect32 and arect32 (camera order)
 *   rect X W Y H               rect32; arect32: "rect INDEX X W Y H"
 *   count N                    bytes (api8), words (api32), rectangles
 *                              (arect32), first count (aint32)
 *   count2 N                   second count word of a two-dimensional aint32
 *   dims W ...                 dimension words before the count
 *   text TEXT                  api8 contents (rest of the line)
 *   discard                    api8 and api32: writes are taken and
 *                              dropped, the register keeps its contents
 *   elements V ...             aint32 raw elements, api32 words
 *   complete reads N|ms N|never   when a command register's write completes
 *   pending V                  value shown while a command is pending
 *   result V                   value once it completes (default 0)
 *   fault r|w CODE [at OFFSET] [count N] [skip N]
 *   bank N KEY ...             KEY for selector value N of a banked register
 *   bankedby SELECTOR          banks a register the map does not bank by the
 *                              value of the register SELECTOR (as a camera
 *                              whose register follows its image format)
 */
#include "iidc2sim_model.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using model = iidc2sim::model;

enum : uint32_t {
	INQ_PRESENT = 0x80000000,
	INQ_EFFECTIVE = 0x40000000,
	INQ_WRITABLE = 0x02000000,
	INQ_READABLE = 0x01000000,
	INQ_DEFAULT = 0x10,
	INQ_CONTROL = 0x1,
};

struct faultspec {
	int offset;
	char direction;
	int32_t code;
	int count;
	int skip;
};

struct regspec {
	const SIMREGDEF *def = nullptr;
	std::string bankedby;
	int line = 0;
	bool absent = false;
	bool rawinquiry = false;
	uint32_t inquiry = 0;
	uint32_t flags = INQ_READABLE | INQ_WRITABLE | INQ_EFFECTIVE;
	int kind = -1;
	std::vector<uint32_t> values;
	bool haswords = false;
	uint32_t words[4] = { 0, 0, 0, 0 };
	uint32_t value = 0;
	bool hasdefault = false;
	uint32_t defaultvalue = 0;
	uint32_t defaultrect[4] = { 0, 0, 0, 0 };
	bool hascontrol = false;
	uint32_t control = 0;
	int32_t num = 1, den = 1;
	int32_t min = INT32_MIN, max = INT32_MAX;
	uint32_t implemented = 0;
	uint32_t rectinq[10] = { 0 };
	uint32_t rect[4] = { 0, 0, 0, 0 };
	std::map<uint32_t, std::vector<uint32_t>> rects;
	bool hascount = false;
	uint32_t count = 0;
	bool hascount2 = false;
	uint32_t count2 = 0;
	std::vector<uint32_t> dims;
	std::string text;
	std::vector<uint32_t> elements;
	int completemode = 0;
	uint32_t completearg = 0;
	bool discard = false;
	bool haspending = false;
	uint32_t pending = 0;
	uint32_t result = 0;
	std::vector<faultspec> faults;
	std::vector<std::pair<uint32_t, std::string>> bankkeys;
};

bool number(const std::string &t, uint64_t &v)
{
	if (t.empty())
		return false;
	char *end = nullptr;
	if (t[0] == '-') {
		long long s = strtoll(t.c_str(), &end, 0);
		v = (uint64_t)s;
	} else
		v = strtoull(t.c_str(), &end, 0);
	return end && *end == 0;
}

struct parser {
	std::string file;
	int line = 0;
	std::string error;

	bool fail(const std::string &why)
	{
		if (error.empty())
			error = file + ":" + std::to_string(line) + ": " + why;
		return false;
	}

	bool u32(const std::string &t, uint32_t &v)
	{
		uint64_t x;
		if (!number(t, x))
			return fail("not a number: " + t);
		v = (uint32_t)x;
		return true;
	}

	bool u64(const std::string &t, uint64_t &v)
	{
		if (!number(t, v))
			return fail("not a number: " + t);
		return true;
	}

	bool words(const std::vector<std::string> &a, size_t from, std::vector<uint32_t> &out)
	{
		out.clear();
		for (size_t i = from; i < a.size(); i++) {
			uint32_t v;
			if (!u32(a[i], v))
				return false;
			out.push_back(v);
		}
		return true;
	}
};

const SIMREGDEF *find_def(const std::string &name)
{
	for (const SIMREGDEF *d = iidc2sim_registers; d->name; d++) {
		if (name == d->name)
			return d;
	}
	return nullptr;
}

// Applies one register key (tokens after the key word in `a`, `rest` the
// rest of the line after the key).
bool register_key(parser &p, regspec &s, const std::vector<std::string> &a, const std::string &rest)
{
	const std::string &k = a[0];
	const size_t n = a.size();
	uint32_t v = 0;
	if (k == "absent") {
		s.absent = true;
	} else if (k == "inquiry") {
		if (n == 2 && a[1].compare(0, 2, "0x") == 0) {
			s.rawinquiry = true;
			return p.u32(a[1], s.inquiry);
		}
		s.flags = 0;
		for (size_t i = 1; i < n; i++) {
			if (a[i] == "readable")
				s.flags |= INQ_READABLE;
			else if (a[i] == "writable")
				s.flags |= INQ_WRITABLE;
			else if (a[i] == "effective")
				s.flags |= INQ_EFFECTIVE;
			else
				return p.fail("unknown inquiry bit " + a[i]);
		}
	} else if (k == "readonly") {
		s.flags &= ~INQ_WRITABLE;
	} else if (k == "kind" && n == 2) {
		if (!p.u32(a[1], v))
			return false;
		s.kind = (int)(v & 0xFF);
	} else if (k == "default" && n == 2) {
		s.hasdefault = true;
		return p.u32(a[1], s.defaultvalue);
	} else if (k == "default" && n == 5) {
		s.hasdefault = true;
		for (int i = 0; i < 4; i++) {
			if (!p.u32(a[1 + i], s.defaultrect[i]))
				return false;
		}
	} else if (k == "control" && n == 2) {
		s.hascontrol = true;
		return p.u32(a[1], s.control);
	} else if (k == "value" && n == 2) {
		return p.u32(a[1], s.value);
	} else if (k == "values") {
		return p.words(a, 1, s.values);
	} else if (k == "words" && n == 5) {
		s.haswords = true;
		for (int i = 0; i < 4; i++) {
			if (!p.u32(a[1 + i], s.words[i]))
				return false;
		}
	} else if (k == "scale" && n == 3) {
		uint32_t x, y;
		if (!p.u32(a[1], x) || !p.u32(a[2], y))
			return false;
		s.num = (int32_t)x;
		s.den = (int32_t)y;
	} else if (k == "range" && n == 3) {
		uint32_t x, y;
		if (!p.u32(a[1], x) || !p.u32(a[2], y))
			return false;
		s.min = (int32_t)x;
		s.max = (int32_t)y;
	} else if (k == "implemented" && n == 2) {
		return p.u32(a[1], s.implemented);
	} else if (k == "rectinq" && n == 11) {
		for (int i = 0; i < 10; i++) {
			if (!p.u32(a[1 + i], s.rectinq[i]))
				return false;
		}
	} else if (k == "rect" && n == 5) {
		for (int i = 0; i < 4; i++) {
			if (!p.u32(a[1 + i], s.rect[i]))
				return false;
		}
	} else if (k == "rect" && n == 6) {
		uint32_t index;
		std::vector<uint32_t> r;
		if (!p.u32(a[1], index) || !p.words(a, 2, r))
			return false;
		s.rects[index] = r;
	} else if (k == "count" && n == 2) {
		s.hascount = true;
		return p.u32(a[1], s.count);
	} else if (k == "count2" && n == 2) {
		s.hascount2 = true;
		return p.u32(a[1], s.count2);
	} else if (k == "dims") {
		return p.words(a, 1, s.dims);
	} else if (k == "text") {
		s.text = rest;
	} else if (k == "discard" && n == 1) {
		s.discard = true;
	} else if (k == "elements") {
		return p.words(a, 1, s.elements);
	} else if (k == "complete" && n >= 2) {
		if (a[1] == "never")
			s.completemode = 3;
		else if (a[1] == "reads" && n == 3) {
			s.completemode = 1;
			return p.u32(a[2], s.completearg);
		} else if (a[1] == "ms" && n == 3) {
			s.completemode = 2;
			return p.u32(a[2], s.completearg);
		} else
			return p.fail("complete reads N, ms N or never");
	} else if (k == "pending" && n == 2) {
		s.haspending = true;
		return p.u32(a[1], s.pending);
	} else if (k == "result" && n == 2) {
		return p.u32(a[1], s.result);
	} else if (k == "fault" && n >= 3) {
		faultspec f = { -1, a[1] == "w" ? 'w' : 'r', 0, -1, 0 };
		if (a[1] != "r" && a[1] != "w")
			return p.fail("fault r or w");
		uint32_t code;
		if (!p.u32(a[2], code))
			return false;
		f.code = (int32_t)code;
		for (size_t i = 3; i + 1 < n; i += 2) {
			uint32_t x;
			if (!p.u32(a[i + 1], x))
				return false;
			if (a[i] == "at")
				f.offset = (int)x;
			else if (a[i] == "count")
				f.count = (int)x;
			else if (a[i] == "skip")
				f.skip = (int)x;
			else
				return p.fail("fault takes at, count, skip");
		}
		s.faults.push_back(f);
	} else
		return p.fail("unknown register key " + k);
	return true;
}

void put(std::vector<uint8_t> &b, uint32_t off, uint32_t v)
{
	if (off + 4 > b.size())
		b.resize(off + 4);
	memcpy(b.data() + off, &v, 4);
}

// The register block as the camera presents it, and where its data start.
std::vector<uint8_t> build_block(const regspec &s, bool wordorder, uint32_t &dataoffset, uint32_t &count)
{
	const uint32_t kind = s.kind >= 0 ? (uint32_t)s.kind : s.def->kind;
	std::vector<uint8_t> b(12, 0);
	uint32_t inquiry = s.inquiry;
	if (!s.rawinquiry) {
		inquiry = (s.absent ? 0u : (uint32_t)INQ_PRESENT) | s.flags | (kind << 16);
		if (s.hasdefault)
			inquiry |= INQ_DEFAULT;
		if (s.hascontrol)
			inquiry |= INQ_CONTROL;
	}
	put(b, 0, inquiry);
	put(b, 4, (s.def->offset + 12) & 0xFFFFFF);
	put(b, 8, s.control);
	dataoffset = 0;
	count = 0;
	switch (s.def->kind) {
	case iidc2simkind::PLAIN:
		put(b, 12, s.value);
		break;
	case iidc2simkind::ENUM: {
		uint32_t w[4] = { 0, 0, 0, 0 };
		if (s.haswords)
			memcpy(w, s.words, sizeof(w));
		else {
			for (uint32_t v : s.values) {
				if (v < 128)
					w[wordorder ? 3 - v / 32 : v / 32] |= 1u << (v % 32);
			}
		}
		for (int i = 0; i < 4; i++)
			put(b, 12 + 4 * i, w[i]);
		put(b, 28, s.value);
		break;
	}
	case iidc2simkind::INT32:
		put(b, 12, (uint32_t)s.num);
		put(b, 16, (uint32_t)s.den);
		put(b, 20, (uint32_t)s.min);
		put(b, 24, (uint32_t)s.max);
		put(b, 28, s.value);
		break;
	case iidc2simkind::BB32:
		put(b, 12, s.implemented);
		put(b, 16, s.value);
		break;
	case iidc2simkind::RECT32:
		for (int i = 0; i < 10; i++)
			put(b, 12 + 4 * i, s.rectinq[i]);
		for (int i = 0; i < 4; i++)
			put(b, 52 + 4 * i, s.rect[i]);
		break;
	case iidc2simkind::API8:
	case iidc2simkind::API32:
	case iidc2simkind::ARECT32: {
		uint32_t off = 12;
		for (uint32_t d : s.dims) {
			put(b, off, d);
			off += 4;
		}
		if (s.def->kind == iidc2simkind::API8)
			count = s.hascount ? s.count : (uint32_t)((s.text.size() + 4) & ~3u);
		else if (s.def->kind == iidc2simkind::API32)
			count = s.hascount ? s.count : (uint32_t)s.elements.size();
		else
			count = s.count;
		put(b, off, count);
		off += 4;
		dataoffset = off;
		if (s.def->kind == iidc2simkind::API8) {
			b.resize(off + ((count + 3) & ~3u), 0);
			memcpy(b.data() + off, s.text.data(), s.text.size() < count ? s.text.size() : count);
		} else if (s.def->kind == iidc2simkind::API32) {
			b.resize(off + 4 * count, 0);
			for (size_t i = 0; i < s.elements.size() && i < count; i++)
				put(b, off + 4 * (uint32_t)i, s.elements[i]);
		} else {
			for (int i = 0; i < 10; i++)
				put(b, off + 4 * i, s.rectinq[i]);
			b.resize(off + 40 + 16 * count, 0);
			for (const auto &r : s.rects) {
				for (size_t i = 0; i < r.second.size() && r.first < count; i++)
					put(b, off + 40 + 16 * r.first + 4 * (uint32_t)i, r.second[i]);
			}
		}
		break;
	}
	case iidc2simkind::AINT32: {
		put(b, 12, (s.count & 0x7FFFFFFF) | (s.hascount2 ? 0x80000000u : 0));
		uint32_t off = 16;
		if (s.hascount2) {
			put(b, 16, s.count2);
			off = 20;
		}
		dataoffset = off;
		count = (s.count & 0x7FFFFFFF) * (s.hascount2 ? (s.count2 & 0x7FFFFFFF) : 1);
		put(b, off, (uint32_t)s.num);
		put(b, off + 4, (uint32_t)s.den);
		put(b, off + 8, (uint32_t)s.min);
		put(b, off + 12, (uint32_t)s.max);
		b.resize(off + 16 + 4 * count, 0);
		for (size_t i = 0; i < s.elements.size() && i < count; i++)
			put(b, off + 16 + 4 * (uint32_t)i, s.elements[i]);
		break;
	}
	default:
		break;
	}
	return b;
}

std::vector<std::string> split(const std::string &line)
{
	std::vector<std::string> out;
	std::istringstream in(line);
	std::string t;
	while (in >> t)
		out.push_back(t);
	return out;
}

// The rest of `line` after its first `skip` words.
std::string rest_after(const std::string &line, int skip)
{
	size_t pos = 0;
	for (int i = 0; i < skip; i++) {
		pos = line.find_first_not_of(" \t", pos);
		if (pos == std::string::npos)
			return "";
		pos = line.find_first_of(" \t", pos);
		if (pos == std::string::npos)
			return "";
	}
	pos = line.find_first_not_of(" \t", pos);
	if (pos == std::string::npos)
		return "";
	const size_t end = line.find_last_not_of(" \t\r");
	return line.substr(pos, end + 1 - pos);
}

struct areaspec {
	uint64_t address;
	std::vector<uint8_t> bytes;
	bool readonly;
	std::string name;
};

// Places bytes at an absolute address: into an area that holds them, or a
// new area of their own.
void place(std::vector<areaspec> &areas, uint64_t address, const std::vector<uint8_t> &bytes)
{
	for (areaspec &a : areas) {
		if (address >= a.address && address + bytes.size() <= a.address + a.bytes.size()) {
			memcpy(a.bytes.data() + (address - a.address), bytes.data(), bytes.size());
			return;
		}
	}
	areas.push_back({ address, bytes, false, "" });
}

} // namespace

bool iidc2sim::load(const std::string &path, std::string *error)
{
	std::ifstream in(path);
	if (!in) {
		if (error)
			*error = path + ": cannot open";
		return false;
	}
	std::stringstream text;
	text << in.rdbuf();
	std::string why;
	bool ok = load_text(text.str(), &why);
	if (!ok && error)
		*error = path + ": " + why;
	return ok;
}

bool iidc2sim::load_text(const std::string &text, std::string *error)
{
	parser p;
	p.file = "description";
	uint64_t base = 0xFFFFF2000000ull;
	bool wordorder = false;
	int64_t directory = -1;
	std::map<uint32_t, uint64_t> categories;
	std::set<uint32_t> absentcats;
	int vendor = -1;
	uint32_t vendorat = 0x1000;
	int footerlayout = 0;
	uint32_t usperframe = 10000, footerattribute = 0;
	std::vector<areaspec> areas;
	std::vector<regspec> specs;

	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		p.line++;
		const size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		std::vector<std::string> a = split(line);
		if (a.empty())
			continue;
		const std::string &k = a[0];
		uint64_t v = 0;
		uint32_t w = 0;
		if (k == "register") {
			const std::string name = rest_after(line, 1);
			regspec s;
			s.def = find_def(name);
			s.line = p.line;
			bool twice = false;
			for (const regspec &o : specs)
				twice = twice || o.def == s.def;
			if (!s.def || twice) {
				p.fail(s.def ? "register twice: " + name : "no register " + name);
				if (error)
					*error = p.error;
				return false;
			}
			specs.push_back(s);
			continue;
		}
		bool ok = true;
		if (k == "base" && a.size() == 2)
			ok = p.u64(a[1], base);
		else if (k == "directory" && a.size() == 2)
			ok = p.u64(a[1], v) && (directory = (int64_t)v, true);
		else if (k == "category" && a.size() == 3) {
			ok = p.u32(a[1], w) && (w < 256 || p.fail("category past 255"));
			if (ok && a[2] == "absent")
				absentcats.insert(w);
			else if (ok)
				ok = p.u64(a[2], v) && (categories[w] = v, true);
		} else if (k == "vendor" && a.size() == 2) {
			vendor = a[1] == "offset" ? 1 : a[1] == "block" ? 2 : a[1] == "none" ? 0 : -2;
			ok = vendor != -2 || p.fail("vendor offset, block or none");
		} else if (k == "vendor.at" && a.size() == 2)
			ok = p.u32(a[1], vendorat);
		else if (k == "wordorder" && a.size() == 2)
			wordorder = a[1] == "coaxpress";
		else if (k == "footer.layout" && a.size() == 2)
			footerlayout = a[1] == "iidc2" ? 1 : a[1] == "k30910" ? 2 : a[1] == "line" ? 3 : 0;
		else if (k == "footer.usperframe" && a.size() == 2)
			ok = p.u32(a[1], usperframe);
		else if (k == "footer.attribute" && a.size() == 2)
			ok = p.u32(a[1], footerattribute);
		else if (k == "area" && a.size() >= 3) {
			areaspec s = { 0, {}, false, "" };
			ok = p.u64(a[1], s.address) && p.u32(a[2], w);
			s.bytes.assign(w, 0);
			for (size_t i = 3; i < a.size(); i++) {
				if (a[i] == "readonly")
					s.readonly = true;
				else
					s.name = a[i];
			}
			areas.push_back(s);
		} else if (k == "area.text" && a.size() >= 3) {
			ok = p.u64(a[1], v);
			std::string t = rest_after(line, 2);
			place(areas, v, std::vector<uint8_t>(t.begin(), t.end()));
		} else if (k == "area.word" && a.size() == 3) {
			ok = p.u64(a[1], v) && p.u32(a[2], w);
			std::vector<uint8_t> bytes(4);
			memcpy(bytes.data(), &w, 4);
			place(areas, v, bytes);
		} else if (specs.empty())
			ok = p.fail("unknown key " + k);
		else if (k == "bank" && a.size() >= 3) {
			ok = p.u32(a[1], w);
			specs.back().bankkeys.push_back({ w, rest_after(line, 2) });
		} else if (k == "bankedby" && a.size() >= 2) {
			specs.back().bankedby = rest_after(line, 1);
			ok = find_def(specs.back().bankedby) != nullptr || p.fail("no register " + specs.back().bankedby);
		} else
			ok = register_key(p, specs.back(), a, rest_after(line, 1));
		if (!ok) {
			if (error)
				*error = p.error;
			return false;
		}
	}

	// Categories: the given bases, else the defaults; the vendor route
	// needs category 31.
	std::set<uint32_t> used;
	for (const regspec &s : specs)
		used.insert(s.def->category);
	for (const auto &c : categories)
		used.insert(c.first);
	bool high = false;
	for (uint32_t c : used)
		high = high || c >= 32;
	if (vendor < 0)
		vendor = high ? 1 : 0;
	if (vendor > 0)
		used.insert(31);
	auto base_of = [&](uint32_t c) -> uint64_t {
		auto it = categories.find(c);
		if (it != categories.end())
			return it->second;
		return c == 0 ? 0x8000 : (uint64_t)c * 0x10000;
	};
	uint32_t top = 0;
	for (uint32_t c : used)
		top = c > top ? c : top;
	const uint64_t count = directory >= 0 ? (uint64_t)directory : vendor > 0 ? 32 : (uint64_t)top + 1;

	std::unique_ptr<model> next(new model);
	next->base = base;
	next->wordorder = wordorder;
	next->footerlayout = footerlayout;
	next->usperframe = usperframe;
	next->footerattribute = footerattribute;

	// Directory and vendor directory.
	auto listed = [&](uint32_t c) { return used.count(c) && !absentcats.count(c); };
	simarea dir;
	dir.address = base;
	dir.name = "DIRECTORY";
	dir.readonly = true;
	dir.bytes.assign(32 + 4 * count, 0);
	put(dir.bytes, 8, (uint32_t)count);
	for (uint64_t i = 0; i < count; i++) {
		if (i < 256 && listed((uint32_t)i))
			put(dir.bytes, 32 + 4 * (uint32_t)i, (uint32_t)base_of((uint32_t)i));
	}
	std::vector<simarea> built = { dir };
	if (used.count(31)) {
		const uint64_t v31 = base_of(31);
		simarea head;
		head.address = base + v31 + 0x20;
		head.name = "EXPANDED VENDOR UNIQUE OFFSET";
		head.readonly = true;
		head.bytes.assign(16, 0);
		put(head.bytes, 0, INQ_PRESENT | INQ_READABLE | (0x31u << 16));
		put(head.bytes, 4, vendor == 2 ? vendorat : 0);
		put(head.bytes, 12, vendor == 1 ? (uint32_t)(v31 + vendorat) : 0);
		built.push_back(head);
		if (vendor > 0) {
			simarea vd;
			vd.address = base + v31 + vendorat;
			vd.name = "VENDOR DIRECTORY";
			vd.readonly = true;
			vd.bytes.assign(16 + 4 * 224, 0);
			for (uint32_t i = 0; i < 224; i++) {
				if (listed(32 + i))
					put(vd.bytes, 16 + 4 * i, (uint32_t)base_of(32 + i));
			}
			built.push_back(vd);
		}
	}
	for (const areaspec &s : areas)
		built.push_back({ s.address, s.bytes, s.readonly, s.name });

	// Register blocks, banks and faults.
	for (const regspec &s : specs) {
		p.line = s.line;
		std::unique_ptr<simreg> r(new simreg);
		r->def = s.def;
		r->address = base + base_of(s.def->category) + s.def->offset;
		r->kind = s.kind >= 0 ? (uint32_t)s.kind : s.def->kind;
		r->block = build_block(s, wordorder, r->dataoffset, r->count);
		r->hasdefault = s.hasdefault;
		r->defaultvalue = s.defaultvalue;
		memcpy(r->defaultrect, s.defaultrect, sizeof(r->defaultrect));
		r->completemode = s.completemode;
		r->discardwrites = s.discard;
		r->completearg = s.completearg;
		r->haspending = s.haspending;
		r->pending = s.pending;
		r->result = s.result;
		r->selector = s.def->bank;
		if (!s.bankedby.empty())
			r->selector = find_def(s.bankedby)->name;
		for (const auto &bk : s.bankkeys) {
			if (!r->selector) {
				p.fail(std::string(s.def->name) + " has no selector");
				break;
			}
			regspec copy = s;
			copy.bankkeys.clear();
			const std::vector<std::string> a = split(bk.second);
			if (a.empty() || !register_key(p, copy, a, rest_after(bk.second, 1)))
				break;
			uint32_t off, n;
			std::vector<uint8_t> b = build_block(copy, wordorder, off, n);
			if (b.size() != r->block.size()) {
				p.fail("a bank must keep the block size");
				break;
			}
			r->banks[bk.first] = b;
		}
		for (const faultspec &f : s.faults) {
			const uint64_t at = f.offset < 0 ? r->address : r->address + f.offset;
			const uint64_t end = f.offset < 0 ? r->address + r->block.size() : at + 4;
			next->faults.push_back({ at, end, f.direction, f.code, f.count, f.skip });
		}
		if (!p.error.empty())
			break;
		next->byname[s.def->name] = r.get();
		next->regs[r->address] = std::move(r);
	}
	for (simarea &s : built)
		next->areas[s.address] = std::move(s);

	// Nothing may overlap: each byte of the space belongs to one block.
	if (p.error.empty()) {
		std::map<uint64_t, std::pair<uint64_t, std::string>> spans;
		for (const auto &r : next->regs)
			spans[r.first] = { r.first + r.second->block.size(), r.second->def->name };
		for (const auto &s : next->areas) {
			if (spans.count(s.first))
				p.fail("overlap at " + s.second.name);
			spans[s.first] = { s.first + s.second.bytes.size(), s.second.name.empty() ? "area" : s.second.name };
		}
		uint64_t end = 0;
		std::string last;
		for (const auto &s : spans) {
			if (s.first < end)
				p.fail(s.second.second + " overlaps " + last);
			end = s.second.first;
			last = s.second.second;
		}
	}
	if (!p.error.empty()) {
		if (error)
			*error = p.error;
		return false;
	}

	// The new camera replaces the old one whole; the log goes on.
	std::lock_guard<std::mutex> g(m->lock);
	m->clear();
	m->base = next->base;
	m->wordorder = next->wordorder;
	m->regs = std::move(next->regs);
	m->byname = std::move(next->byname);
	m->areas = std::move(next->areas);
	m->faults = std::move(next->faults);
	m->footerlayout = next->footerlayout;
	m->usperframe = next->usperframe;
	m->footerattribute = next->footerattribute;
	return true;
}
