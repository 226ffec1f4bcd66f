// The property model of the camera views.
#include "property.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Absolute slack of the support tests. query_in_range uses it too, but only where the step is 1 or
// more.
const double kTolerance = 1e-11;

// Real properties whose written value is kept exactly: exposure time,
// frame and line rates and intervals, and sensitivity are set from
// computed timings the camera family clips itself.
bool keeps_exact_value(int id)
{
	switch (id) {
	case 0x1F0110:
	case 0x902000:
	case 0x403810:
	case 0x403830:
	case 0x403820:
	case 0x403840:
	case 0x200220:
		return true;
	default:
		return false;
	}
}

// The caller owns the copy and frees it with delete[]. A null source or a count of zero or less
// gives null, so the count kept beside the pointer has to say the same. The bytes are copied raw,
// so T must be a plain type.
template<typename T>
T *dup_array(const T *src, int count)
{
	if (src == nullptr || count <= 0)
		return nullptr;
	T *p = new T[count];
	memcpy(p, src, sizeof(T) * count);
	return p;
}

// A plain scan, since support_modearray keeps the order its caller gave and the list may not be
// ascending. Of repeated entries the first is found.
int list_find(const int *list, int count, int v)
{
	for (int i = 0; i < count; i++) {
		if (list[i] == v)
			return i;
	}
	return -1;
}

// The int a value stands for in a list (its floor); false for a value that
// is no number or lies beyond every int.
bool list_key(double x, int &key)
{
	// The floor goes down, not towards zero: 2.7 gives 2 and -0.5 gives -1.
	const double f = floor(x);
	// Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
	// refused too. It must come before the cast, which is undefined for a double beyond int.
	if (!(f >= (double)INT_MIN && f <= (double)INT_MAX))
		return false;
	key = (int)f;
	return true;
}

// Position where v would be inserted into an ascending list.
int list_insertpos(const int *list, int count, int v)
{
	// Passes entries equal to v, so in {1, 2, 4} both 2 and 3 give position 2. query_in_list
	// counts its steps from here.
	int i = 0;
	while (i < count && list[i] <= v)
		i++;
	return i;
}

// Bits of flags_. They stay inside the object: get_propertyattr hands out the attribute words but
// not these.
enum : uint8_t {
	FLAG_RATIO = 0x01,
	FLAG_MULTIPROP_INDEX = 0x02,
	FLAG_VIEWINFO = 0x04,
	FLAG_VIEWINDEPENDENT = 0x08,
};

} // namespace

// Arrays start null and counts zero, which lets the copy constructor begin here and free_arrays
// run on an object that was given nothing.
zelo_property::zelo_property()
	: texts_(nullptr), group_(0), id_(0), unit_(0), name_(nullptr), arraycount_(0), arraybase_(0),
	  arraystep_(0), attribute_(0), attribute2_(0), value_(0), min_(0), max_(0), step_(0), default_(0),
	  flags_(0), channelcount_(0), chvalues_(nullptr), chratios_(nullptr), userset_lastvalue_(0),
	  multiprop_index_(0), viewinfo_(0), list_(nullptr), listcount_(0), listcapacity_(0), snap_(),
	  alternatives_(nullptr), alternativecount_(0), influences_(nullptr), influencecount_(0),
	  channelprops_(nullptr), apiversion_(9999), ownname_(nullptr)
{
}

// Delegates first because copy_from overwrites the pointers without freeing them and so needs an
// object that holds no arrays.
zelo_property::zelo_property(const zelo_property &src) : zelo_property()
{
	copy_from(src);
}

zelo_property::~zelo_property()
{
	free_arrays();
}

zelo_property &zelo_property::operator=(const zelo_property &src)
{
	// Without this test a self-assignment would free the arrays it is about to copy.
	if (this != &src) {
		free_arrays();
		copy_from(src);
	}
	return *this;
}

// Counts go to zero with the pointers, so the object can be filled again. texts_ and channelprops_
// are borrowed and left alone. name_ may still point at the freed own name, so whoever calls this
// on a living object must set it again, as copy_from does.
void zelo_property::free_arrays()
{
	delete[] chvalues_;
	delete[] chratios_;
	delete[] list_;
	delete[] snap_.chvalues;
	delete[] snap_.list;
	delete[] alternatives_;
	delete[] influences_;
	chvalues_ = chratios_ = nullptr;
	list_ = nullptr;
	snap_.chvalues = nullptr;
	snap_.list = nullptr;
	alternatives_ = influences_ = nullptr;
	delete[] ownname_;
	ownname_ = nullptr;
	channelcount_ = listcount_ = listcapacity_ = 0;
	snap_.channelcount = snap_.listcount = 0;
	alternativecount_ = influencecount_ = 0;
}

// Deep copy of what the object owns. It frees nothing, so the target must hold no arrays when it
// is called.
void zelo_property::copy_from(const zelo_property &src)
{
	texts_ = src.texts_;
	group_ = src.group_;
	id_ = src.id_;
	unit_ = src.unit_;
	name_ = src.name_;
	// A cut name belongs to the source and dies with it, so the copy gets its own, and name_ must
	// point at that one. The extra character is the terminator.
	if (src.ownname_ != nullptr) {
		ownname_ = dup_array(src.ownname_, (int)strlen(src.ownname_) + 1);
		name_ = ownname_;
	}
	arraycount_ = src.arraycount_;
	arraybase_ = src.arraybase_;
	arraystep_ = src.arraystep_;
	attribute_ = src.attribute_;
	attribute2_ = src.attribute2_;
	value_ = src.value_;
	min_ = src.min_;
	max_ = src.max_;
	step_ = src.step_;
	default_ = src.default_;
	flags_ = src.flags_;
	channelcount_ = src.channelcount_;
	// Channels are numbered from 1 and entry 0 is an extra, so n channels take n + 1 entries: 3
	// channels are 4 doubles. Below two channels there are no arrays.
	chvalues_ = dup_array(src.chvalues_, src.channelcount_ > 1 ? src.channelcount_ + 1 : 0);
	chratios_ = dup_array(src.chratios_, src.channelcount_ > 1 ? src.channelcount_ + 1 : 0);
	userset_lastvalue_ = src.userset_lastvalue_;
	multiprop_index_ = src.multiprop_index_;
	viewinfo_ = src.viewinfo_;
	listcount_ = src.listcount_;
	// The capacity is the source's count, not its capacity, because dup_array allocates just the
	// entries in use. With 3 entries in room for 8 the copy gets room for 3, and the next
	// insert_list reallocates instead of writing past the end.
	listcapacity_ = src.listcount_;
	list_ = dup_array(src.list_, src.listcount_);
	// This copies the source's array pointers as well. The next two statements replace them with
	// own copies, or both objects would delete the same memory.
	snap_ = src.snap_;
	snap_.chvalues = dup_array(src.snap_.chvalues, src.snap_.channelcount > 1 ? src.snap_.channelcount + 1 : 0);
	snap_.list = dup_array(src.snap_.list, src.snap_.listcount);
	alternativecount_ = src.alternativecount_;
	alternatives_ = dup_array(src.alternatives_, src.alternativecount_);
	influencecount_ = src.influencecount_;
	influences_ = dup_array(src.influences_, src.influencecount_);
	// Shared with the source, not owned: free_arrays does not touch it.
	channelprops_ = src.channelprops_;
	apiversion_ = src.apiversion_;
}

void zelo_property::initialize(const char *name, int group, int id, int apiversion, int attribute, int unit,
			       const PVT *texts)
{
	// The name is kept by pointer, so the caller's string must outlive the property or the next
	// call that replaces it.
	name_ = name;
	group_ = group;
	id_ = id;
	apiversion_ = apiversion;
	unit_ = unit;
	texts_ = texts;
	// Sets the two bits that the busy and ready lock setters below take away. PVT_LONGMODE is a
	// marker and not a table: such a property gets no value-text attribute, though get_valuetext
	// still writes its number as text.
	attribute_ = (uint32_t)attribute | 0x3000;
	if (texts != nullptr && texts != PVT_LONGMODE)
		attribute_ |= ZPROP_ATTR_HASVALUETEXT;
}

void zelo_property::initialize_arrayinfo(int count, int base, int step)
{
	arraycount_ = count;
	arraybase_ = base;
	arraystep_ = step;
}

void zelo_property::remove_arrayproperty_attributes()
{
	arraycount_ = arraybase_ = arraystep_ = 0;
	// The name is borrowed from a static table and cannot be cut in place:
	// keep an own copy up to the element part.
	if (name_ == nullptr)
		return;
	// Everything from the first bracket on goes: "ABC[2]" becomes "ABC". A name without a bracket
	// stays borrowed.
	const char *bracket = strchr(name_, '[');
	if (bracket == nullptr)
		return;
	size_t n = (size_t)(bracket - name_);
	char *cut = new char[n + 1];
	memcpy(cut, name_, n);
	cut[n] = '\0';
	// Freed only after the copy, because name_ may already point into the old own name.
	delete[] ownname_;
	ownname_ = cut;
	name_ = ownname_;
}

int zelo_property::get_propertyattr(void *attr) const
{
	// The caller's block must hold at least 88 bytes. The fields are written at fixed offsets from
	// 16 to 87, and the first 16 bytes are left as they were.
	unsigned char *p = (unsigned char *)attr;
	if (p == nullptr)
		return 0x80000808;
	// The channel bit is added to a local copy, so a query does not change attribute_ and cannot
	// look like an update to the snapshot tests.
	uint32_t a = attribute_;
	if (is_channel_supported())
		a |= ZPROP_ATTR_HASCHANNEL;
	int32_t zero = 0;
	int32_t maxch = get_maxchannel();
	memcpy(p + 16, &a, 4);
	memcpy(p + 20, &group_, 4);
	memcpy(p + 24, &unit_, 4);
	memcpy(p + 28, &attribute2_, 4);
	memcpy(p + 32, &min_, 8);
	memcpy(p + 40, &max_, 8);
	memcpy(p + 48, &step_, 8);
	memcpy(p + 56, &default_, 8);
	memcpy(p + 64, &maxch, 4);
	memcpy(p + 68, &zero, 4);
	memcpy(p + 72, &zero, 4);
	memcpy(p + 76, &arraycount_, 4);
	memcpy(p + 80, &arraybase_, 4);
	memcpy(p + 84, &arraystep_, 4);
	return 1;
}

void zelo_property::set_attribute(int a)
{
	uint32_t v = (uint32_t)a;
	// A locked property cannot be made writable by a new attribute word. add_attribute keeps the
	// same rule.
	if (is_locked())
		v &= ~ZPROP_ATTR_WRITABLE;
	// A word without type bits keeps the present type and value-text bit. A word with a type
	// replaces both, so its caller has to pass the value-text bit itself.
	if (v & ZPROP_TYPE_MASK)
		attribute_ = v | 0x3200;
	else
		attribute_ = v | 0x3200 | (attribute_ & (ZPROP_TYPE_MASK | ZPROP_ATTR_HASVALUETEXT));
}

// A bit named in both arguments keeps its state. With add 6 and remove 3, bit 4 is set, bit 1 is
// cleared and bit 2 stays as it was.
void zelo_property::set_attribute2(int add, int remove)
{
	uint32_t a = (uint32_t)add, r = (uint32_t)remove;
	attribute2_ |= a & ~r;
	attribute2_ &= ~(r & ~a);
}

// Takes away both bits of 0x3000, where the busy lock takes only 0x1000 and leaves 0x2000
// standing.
void zelo_property::set_attribute_readylocked()
{
	attribute_ &= ~0x3000u;
}

void zelo_property::set_attribute_busylocked()
{
	attribute_ &= ~0x1000u;
}

void zelo_property::add_attribute(int a)
{
	uint32_t v = (uint32_t)a;
	if (is_locked())
		v &= ~ZPROP_ATTR_WRITABLE;
	attribute_ |= v;
}

// Needs no lock test, since taking bits away cannot make a locked property writable.
void zelo_property::remove_attribute(int a)
{
	attribute_ &= ~(uint32_t)a;
}

void zelo_property::set_effective(int on)
{
	if (on)
		attribute_ |= ZPROP_ATTR_EFFECTIVE;
	else
		attribute_ &= ~ZPROP_ATTR_EFFECTIVE;
}

void zelo_property::set_inhibit(int on)
{
	if (on)
		attribute2_ |= ZPROP_ATTR2_INHIBIT;
	else
		attribute2_ &= ~ZPROP_ATTR2_INHIBIT;
}

void zelo_property::set_invisible(int on)
{
	if (on)
		attribute2_ |= ZPROP_ATTR2_INVISIBLE;
	else
		attribute2_ &= ~ZPROP_ATTR2_INVISIBLE;
}

void zelo_property::set_resendcommand()
{
	attribute2_ |= ZPROP_ATTR2_RESENDCOMMAND;
}

// clip then returns stored values as they are. The range still counts in the support tests and in
// the channel values that set_value derives.
void zelo_property::set_value_notclipped()
{
	attribute2_ |= ZPROP_ATTR2_NOTCLIPPED;
}

// Both sides are masked, so stray bits in t cannot reach the other attributes.
void zelo_property::change_valuetype(int t)
{
	attribute_ = (attribute_ & ~ZPROP_TYPE_MASK) | ((uint32_t)t & ZPROP_TYPE_MASK);
}

void zelo_property::set_valuemin(double v)
{
	if (!is_locked())
		min_ = v;
}

void zelo_property::set_valuestep(double step)
{
	step_ = step;
}

// A step of 0 means the range has no grid: support_test then accepts a real value anywhere inside,
// and query_in_range offers only the ends.
void zelo_property::support_range(double min, double max)
{
	if (is_locked())
		return;
	min_ = min;
	max_ = max;
	step_ = 0;
	attribute_ |= ZPROP_ATTR_HASRANGE;
	attribute_ &= ~ZPROP_ATTR_HASSTEP;
}

void zelo_property::support_range(double min, double max, double step)
{
	if (is_locked())
		return;
	min_ = min;
	max_ = max;
	step_ = step;
	attribute_ |= ZPROP_ATTR_HASRANGE | ZPROP_ATTR_HASSTEP;
}

void zelo_property::support_longrange(int min, int max, int step)
{
	support_range(min, max, step);
}

// Inserts v into the ascending list without repeats; 1 when inserted.
int zelo_property::insert_list(int v)
{
	int pos = 0;
	while (pos < listcount_ && list_[pos] < v)
		pos++;
	if (pos < listcount_ && list_[pos] == v)
		return 0;
	// Grows by eight entries at a time. The old array is deleted only after its entries are
	// copied.
	if (listcount_ == listcapacity_) {
		int cap = listcapacity_ + 8;
		int *n = new int[cap];
		if (listcount_ > 0)
			memcpy(n, list_, sizeof(int) * listcount_);
		delete[] list_;
		list_ = n;
		listcapacity_ = cap;
	}
	// Source and target overlap, so this has to be memmove.
	memmove(list_ + pos + 1, list_ + pos, sizeof(int) * (listcount_ - pos));
	list_[pos] = v;
	listcount_++;
	return 1;
}

void zelo_property::recompute_from_list(int aslong)
{
	if (listcount_ <= 0)
		return;
	// Scans for both ends instead of taking the first and last entry, because a list from
	// support_modearray may be in another order.
	int lo = list_[0], hi = list_[0];
	for (int i = 1; i < listcount_; i++) {
		if (list_[i] < lo)
			lo = list_[i];
		if (list_[i] > hi)
			hi = list_[i];
	}
	min_ = lo;
	max_ = hi;
	attribute_ |= ZPROP_ATTR_HASRANGE;
	// One entry has no gap to take a step from. Modes never get a step: their values are names,
	// not points of a grid.
	if (!aslong || listcount_ == 1) {
		step_ = 0;
		if (!aslong)
			attribute_ &= ~ZPROP_ATTR_HASSTEP;
		return;
	}
	// The step is the smallest gap between neighbours, so {10, 20, 40} gives 10. It is 0 only if
	// two neighbours are equal.
	long smallest = 0;
	for (int i = 1; i < listcount_; i++) {
		long d = labs((long)list_[i] - (long)list_[i - 1]);
		if (i == 1 || d < smallest)
			smallest = d;
	}
	step_ = (double)smallest;
	if (smallest != 0)
		attribute_ |= ZPROP_ATTR_HASSTEP;
	else
		attribute_ &= ~ZPROP_ATTR_HASSTEP;
}

void zelo_property::support_long(int v)
{
	insert_list(v);
	recompute_from_list(1);
}

void zelo_property::support_mode(int v)
{
	insert_list(v);
	recompute_from_list(0);
	// The first mode added becomes the default and later ones leave it alone, whatever their order
	// in the list: adding 2 and then 1 gives the list {1, 2} with default 2.
	if (!(attribute_ & ZPROP_ATTR_HASDEFAULT)) {
		default_ = v;
		attribute_ |= ZPROP_ATTR_HASDEFAULT;
	}
}

void zelo_property::support_modearray(const int *modes, int count)
{
	// A null array counts as an empty one. The old list is still dropped, but the range stays as
	// it was.
	if (modes == nullptr || count < 0)
		count = 0;
	// The old list goes before the new one is read, so modes must not point into this property's
	// own list.
	delete[] list_;
	list_ = nullptr;
	listcount_ = listcapacity_ = 0;
	if (count > 0) {
		// Rounds up to a multiple of eight, so 9 modes get room for 16 and a few insert_list calls
		// need no new array.
		listcapacity_ = (count + 7) / 8 * 8;
		list_ = new int[listcapacity_];
		memcpy(list_, modes, sizeof(int) * count);
		listcount_ = count;
		int lo = modes[0], hi = modes[0];
		for (int i = 1; i < count; i++) {
			if (modes[i] < lo)
				lo = modes[i];
			if (modes[i] > hi)
				hi = modes[i];
		}
		min_ = lo;
		max_ = hi;
		attribute_ |= ZPROP_ATTR_HASRANGE;
	}
	long smallest = 0;
	// Only whole-number properties get a step from their list. For other types smallest stays 0
	// and the step attribute is cleared below.
	if (value_type() == ZPROP_TYPE_LONG && count > 1) {
		for (int i = 1; i < count; i++) {
			long d = labs((long)modes[i] - (long)modes[i - 1]);
			if (i == 1 || d < smallest)
				smallest = d;
		}
	}
	if (smallest != 0) {
		// {2, 4, 6} gives step 2, and 2 + 2 * 2 reaches the maximum 6. {1, 2, 4} gives step 1, but
		// 1 + 1 * 2 is 3 and not 4, so the list is marked as not being a full grid.
		step_ = (double)smallest;
		attribute_ |= ZPROP_ATTR_HASSTEP;
		// Gaps in the list: the supported values are the list, not every step.
		if (min_ + step_ * (count - 1) != max_)
			attribute_ |= ZPROP_ATTR_STEPPING_INCONSISTENT;
	} else {
		step_ = 0;
		attribute_ &= ~ZPROP_ATTR_HASSTEP;
	}
	// An earlier default is kept. Otherwise it is the first mode in the caller's order, or -1 for
	// an empty list.
	if (!(attribute_ & ZPROP_ATTR_HASDEFAULT)) {
		default_ = count > 0 ? modes[0] : -1;
		attribute_ |= ZPROP_ATTR_HASDEFAULT;
	}
}

// Drops only the list. Range, step, default and attributes stay until new support is given.
void zelo_property::reset_support()
{
	delete[] list_;
	list_ = nullptr;
	listcount_ = listcapacity_ = 0;
}

void zelo_property::support_channel(int n)
{
	// One channel is the same as none: value_ is then the only value and the arrays are gone. So
	// channelcount_ set here is 0 or at least 2.
	if (n < 2) {
		delete[] chvalues_;
		delete[] chratios_;
		chvalues_ = chratios_ = nullptr;
		channelcount_ = 0;
		return;
	}
	double *v = new double[n + 1];
	double *r = new double[n + 1];
	v[0] = value_;
	r[0] = 1;
	for (int i = 1; i <= n; i++) {
		// Channels that existed keep their value and ratio, and new ones start at the common value
		// with ratio 1. The old arrays are still read here, so they may be deleted only after the
		// loop.
		if (i <= channelcount_ && chvalues_ != nullptr) {
			v[i] = chvalues_[i];
			r[i] = chratios_[i];
		} else {
			v[i] = value_;
			r[i] = 1;
		}
	}
	delete[] chvalues_;
	delete[] chratios_;
	chvalues_ = v;
	chratios_ = r;
	channelcount_ = n;
}

// Applied on reading and not on writing, so value_ keeps what was written. A 50 under a maximum of
// 40 reads as 40, and as 50 again once the maximum is raised to 100. get_actualvalue skips this
// step.
double zelo_property::clip(double x) const
{
	if (!(attribute_ & ZPROP_ATTR_HASRANGE))
		return x;
	if (attribute2_ & (ZPROP_ATTR2_NOTCLIPPED | ZPROP_ATTR2_CHANNELINDEPENDENT))
		return x;
	if (x < min_)
		return min_;
	if (x > max_)
		return max_;
	return x;
}

double zelo_property::get_actualvalue() const
{
	return value_;
}

double zelo_property::get_value(int channel) const
{
	// A channel number that does not exist gives the common value, not an error.
	if (channel >= 1 && channel <= channelcount_ && channelcount_ > 1)
		return clip(chvalues_[channel]);
	return clip(value_);
}

double zelo_property::get_ratio(int channel) const
{
	// A negative ratio is stored as given but reads as 0. Unknown channels read as 1.
	if (channel >= 1 && channel <= channelcount_ && channelcount_ > 1)
		return chratios_[channel] < 0 ? 0 : chratios_[channel];
	return 1;
}

// A value within the range rounded up onto the step, as a property whose
// attribute says values are moved stores it; others are left as they are.
double zelo_property::rounded_up(double x) const
{
	// Values outside the range are not touched here. moved_value clamps first to have them rounded
	// as well.
	bool inrange = (attribute_ & ZPROP_ATTR_HASRANGE) && x >= min_ && x <= max_;
	if (value_type() == ZPROP_TYPE_LONG) {
		// With minimum 1 and step 4, 6 becomes 1 + 2 * 4 = 9. The result can pass the maximum:
		// from 0 to 10 with step 4, 9 becomes 12.
		if (inrange && step_ >= 1)
			x = min_ + ceil((x - min_) / step_) * step_;
	} else if (value_type() == ZPROP_TYPE_REAL && !keeps_exact_value(id_) && inrange) {
		// No grid formula holds here, so the list or table behind query_value decides: a supported
		// value is looked up with 0 steps, another one goes to the next entry above. If the query
		// finds nothing, x stays.
		if (step_ == 0 || (attribute_ & ZPROP_ATTR_STEPPING_INCONSISTENT)) {
			double y = x;
			if (is_support(x)) {
				if (query_value(y, 0))
					x = y;
			} else if (query_value(y, +1)) {
				x = y;
			}
		} else if (attribute2_ & ZPROP_ATTR2_SINGLEPRECISION) {
			// This grid counts from zero, not from the minimum. With step 0.5, 1.004 falls back to
			// 1.0 because it lies within a hundredth of a step, while 1.01 goes up to 1.5.
			float s = (float)step_;
			float r = ceilf(((float)x - s * 0.01f) / s) * s;
			if (r == 0.0f)
				r = 0.0f; // no minus zero
			x = r;
		} else {
			// Within a hundredth of a step above a step (as in single
			// precision) the value is that step, so that a value read
			// back in a coarser form stays where it was written; a
			// value on a step as written in decimal stays as it is,
			// whatever the error of the sum of steps; none passes the
			// maximum.
			const double y = min_ + ceil((x - min_) / step_ - 0.01) * step_;
			// With minimum 0 and step 0.1, 0.3005 becomes 0.3 and 0.302 becomes 0.4. A written 0.3
			// keeps its own bits, since 3 * 0.1 differs from it by far less than a millionth of a
			// step.
			if (fabs(y - x) > step_ * 1e-6)
				x = y > max_ ? max_ : y;
		}
	}
	return x;
}

double zelo_property::moved_value(double x) const
{
	if (!(attribute_ & ZPROP_ATTR_HASRANGE))
		return rounded_up(x);
	auto inside = [&](double v) { return v < min_ ? min_ : v > max_ ? max_ : v; };
	// Clamped before, because rounded_up leaves outside values alone, and again after, because
	// rounding a whole number can pass the maximum: from 0 to 10 with step 4, 20 goes to 10, then
	// 12, then 10.
	return inside(rounded_up(inside(x)));
}

// Channel 0 is the common value and 1 to channelcount_ are the single channels. A locked property
// or an unknown channel is ignored without a report. The last argument is not used.
void zelo_property::set_value(double x, int channel, int)
{
	if (is_locked())
		return;
	if (channel < 0 || (channel > 0 && (channelcount_ < 2 || channel > channelcount_)))
		return;

	if (attribute_ & ZPROP_ATTR_AUTOROUNDING)
		x = rounded_up(x);

	bool real = value_type() == ZPROP_TYPE_REAL;
	if (channel == 0) {
		value_ = x;
		// Dependent channels follow the common value by their ratios. For a property that is not
		// real the product is rounded up: 10 with ratio 0.25 is 2.5 and gives 3. Then it is held
		// within the range.
		if (channelcount_ > 1 && !channels_independent()) {
			for (int i = 1; i <= channelcount_; i++) {
				double v = x * chratios_[i];
				if (!real)
					v = ceil(v);
				if (attribute_ & ZPROP_ATTR_HASRANGE) {
					if (v < min_)
						v = min_;
					if (v > max_)
						v = max_;
				}
				chvalues_[i] = v;
			}
		}
		return;
	}

	// With ratios a channel write leaves the common value alone and changes the channel's share:
	// under a common value of 10, writing 5 makes the ratio 0.5.
	if (attribute_ & ZPROP_ATTR_HASRATIO) {
		if (value_ != 0) {
			chratios_[channel] = x / value_;
		} else if (x != 0) {
			// No ratio to a common value of 0 can give x, so x becomes the common value, this
			// channel takes ratio 1 and the others 0.
			value_ = x;
			for (int i = 1; i <= channelcount_; i++)
				chratios_[i] = i == channel ? 1 : 0;
		} else {
			chratios_[channel] = 0;
		}
	} else if (!channels_independent()) {
		// Without ratios the common value follows the channel written last.
		value_ = x;
	}
	chvalues_[channel] = x;
}

void zelo_property::set_ratio(double r, int channel, int force)
{
	// force passes the lock only. A property without ratios, or an unknown channel, is refused all
	// the same.
	if (is_locked() && !force)
		return;
	if (!(attribute_ & ZPROP_ATTR_HASRATIO))
		return;
	if (channel < 1 || channel > channelcount_ || channelcount_ < 2)
		return;
	chratios_[channel] = r;
	// The channel value follows at once, as it does in set_value: a common 7 with ratio 0.5 gives
	// 3.5, rounded up to 4 unless the property is real.
	double v = r * value_;
	if (value_type() != ZPROP_TYPE_REAL)
		v = ceil(v);
	if (attribute_ & ZPROP_ATTR_HASRANGE) {
		if (v < min_)
			v = min_;
		if (v > max_)
			v = max_;
	}
	chvalues_[channel] = v;
}

int zelo_property::is_support(double x) const
{
	return support_test(x, nullptr);
}

int zelo_property::match_support(double &x) const
{
	if (!is_support(x))
		return 0;
	// Starts as x itself, because support_test may accept a value without naming an entry, and x
	// must then stay. On a whole-number grid of step 4 from 0, 7.999999999999 comes back as 8.
	double entry = x;
	if (support_test(x, &entry))
		x = entry;
	return 1;
}

int zelo_property::support_test(double x, double *entry) const
{
	const double e = kTolerance;
	// No comparison refuses a value that is no number: it is never one.
	if (isnan(x))
		return 0;
	// Any number is accepted when writes are rounded, since set_value moves it first.
	if (attribute_ & ZPROP_ATTR_AUTOROUNDING)
		return 1;
	auto listed = [&]() {
		int key = 0;
		// The tolerance is added before the floor, so 2.999999999999 finds entry 3 and not 2.
		if (!list_key(x + e, key) || list_find(list_, listcount_, key) < 0)
			return 0;
		if (entry != nullptr)
			*entry = key;
		return 1;
	};
	// The range and step do not describe the values here. A whole number is looked up in the list;
	// for other types this test cannot tell and accepts.
	if (attribute_ & ZPROP_ATTR_STEPPING_INCONSISTENT) {
		if (value_type() == ZPROP_TYPE_LONG && listcount_ > 0)
			return listed();
		return 1;
	}
	bool range = (attribute_ & ZPROP_ATTR_HASRANGE) != 0;
	if (value_type() == ZPROP_TYPE_REAL) {
		if (!range)
			return 1;
		if (x < min_ - e || x > max_ + e)
			return 0;
		// Both ends are supported even off the grid: from 0 to 10 with step 3, 10 is accepted
		// although the last grid point is 9.
		if (fabs(x - min_) <= e || fabs(x - max_) <= e)
			return 1;
		if (step_ != 0) {
			// A value on the grid can leave a remainder near 0 or just short of a whole step.
			// fmod(0.3, 0.1) is about 0.09999999999999998, so the upper side has to be accepted as
			// well.
			double r = fmod(x - min_, step_);
			if (r > e)
				return r >= step_ - e;
		}
		return 1;
	}
	if (step_ != 0 && range) {
		if (x == min_ || x == max_)
			return 1;
		if (x < min_ || x > max_)
			return 0;
		if (step_ >= 1) {
			// Decides where the grid starts. With minimum 1 and step 4 it is 1, 5, 9, but counted
			// from zero it is 4, 8, with the minimum still accepted by the test above.
			double r = (attribute2_ & ZPROP_ATTR2_STEPFROMZERO) ? fmod(x, step_) : fmod(x - min_, step_);
			if (r > e) {
				if (r < step_ - e)
					return 0;
				if (entry != nullptr)
					*entry = x + (step_ - r);
			} else if (fabs(r) <= e && entry != nullptr) {
				*entry = x - r;
			}
		}
		return 1;
	}
	// Without a step the ends count as supported even when no list was given. Everything between
	// them has to be in the list.
	if (range && (x == min_ || x == max_))
		return 1;
	if (listcount_ <= 0)
		return 0;
	return listed();
}

// Moves x by n entries of an ascending list. On failure x is unchanged.
int zelo_property::query_in_list(double &x, int n) const
{
	if (isnan(x))
		return 0;
	int v = 0;
	int p = -1, ins = 0;
	if (list_key(x, v)) {
		p = list_find(list_, listcount_, v);
		ins = list_insertpos(list_, listcount_, v);
	} else {
		// Beyond every int: before the first entry or after the last.
		ins = x < 0 ? 0 : listcount_;
	}
	int target;
	if (p >= 0) {
		target = p + n;
	} else {
		if (n == 0)
			return 0;
		// For a value between entries the neighbour itself is the first step. In {1, 2, 4, 8}, 3
		// has insert position 2, so +1 gives index 2, the 4, and -1 gives index 1, the 2.
		target = n > 0 ? ins + n - 1 : ins + n;
	}
	if (target < 0 || target >= listcount_)
		return 0;
	x = list_[target];
	return 1;
}

// Moves x by n grid points, with n == 0 asking for x itself. It returns 0 and leaves x alone when
// there is no such value.
int zelo_property::query_in_range(double &x, int n) const
{
	if (step_ == 0) {
		if (!(attribute_ & ZPROP_ATTR_HASRANGE))
			return n == 0;
		// Without a step the range has no grid: a value is supported as it
		// is (or moved into the range when rounding), and only from beyond
		// an end is there a first value towards the range, that end.
		if (n == 0) {
			if (attribute_ & ZPROP_ATTR_AUTOROUNDING) {
				x = x < min_ ? min_ : x > max_ ? max_ : x;
				return 1;
			}
			return is_support(x);
		}
		if (n == 1 && x < min_ - kTolerance) {
			x = min_;
			return 1;
		}
		if (n == -1 && x > max_ + kTolerance) {
			x = max_;
			return 1;
		}
		return 0;
	}
	bool rounding = (attribute_ & ZPROP_ATTR_AUTOROUNDING) != 0;
	bool single = (attribute2_ & ZPROP_ATTR2_SINGLEPRECISION) != 0;
	// For single-precision properties the grid point is computed in float, so x gets the value a
	// float would hold.
	auto at = [&](double k) {
		if (single)
			return (double)((float)min_ + (float)k * (float)step_);
		return min_ + k * step_;
	};
	// For fractional steps the slack grows with the step: 0.001 for a step of 0.1.
	const double tol = step_ < 1 ? step_ * 0.01 : kTolerance;
	// The supported values by index: the grid up to the maximum, and the
	// maximum itself after the last grid point where it lies off the grid.
	// The top index is the maximum, as the range gives it.
	double top = floor((max_ - min_) / step_ + tol / step_);
	// The negated test also catches a NaN, besides a maximum below the minimum.
	if (!(top >= 0))
		top = 0;
	// From 0 to 10 with step 3 the last grid point is index 3, the 9. The maximum is off the grid
	// and becomes index 4, so stepping up from 9 gives 10.
	if (fabs(at(top) - max_) > tol)
		top += 1;
	auto value_at = [&](double k) { return k >= top ? max_ : at(k); };
	auto take = [&](double k) {
		if (k < 0 || k > top)
			return 0;
		x = value_at(k);
		return 1;
	};

	// From beyond an end (not within the tolerance of it) the first value
	// towards the range is that end: the next value after one below the
	// minimum is the minimum itself, the prior value before one above the
	// maximum the maximum.
	if (x <= min_) {
		if (n == 0) {
			if (rounding) {
				x = min_;
				return 1;
			}
			return x == min_;
		}
		if (n < 0)
			return 0;
		// On that same range, +1 from -5 gives index 0, the minimum, and +1 from 0 gives index 1,
		// the 3.
		return take(x < min_ - tol ? n - 1 : n);
	}
	if (x >= max_) {
		if (n > 0)
			return 0;
		if (n == 0) {
			if (rounding) {
				x = max_;
				return 1;
			}
			return x == max_;
		}
		// The mirror case: -1 from 12 gives the maximum 10, and -1 from 10 gives the point before
		// it, the 9.
		return take(top + (x > max_ + tol ? n + 1 : n));
	}

	double k = (x - min_) / step_;
	double kr = floor(k + 0.5);
	// Measured against the nearest grid point, so a value slightly below a point counts as on it
	// just like one slightly above.
	bool onstep = fabs((x - min_) - kr * step_) <= tol;
	double base;
	if (onstep) {
		base = kr;
	} else if (n < 0) {
		// Reaching the neighbouring grid point already uses up one step. With minimum 0 and step
		// 3, 4 lies at 1.33: -1 goes to index 1, the 3, and +1 to index 2, the 6.
		base = floor(k);
		n++;
	} else if (n > 0 || rounding) {
		base = ceil(k);
		if (n > 0)
			n--;
	} else {
		return 0;
	}
	return take(base + n);
}

int zelo_property::query_value(double &x, int steps) const
{
	if (isnan(x))
		return 0;
	// A list comes before the step: its entries are the values even when a step was derived from
	// them.
	if (listcount_ > 0)
		return query_in_list(x, steps);
	// There is a set of values that is no grid, and no list here to walk, so no neighbour can be
	// named.
	if (attribute_ & ZPROP_ATTR_STEPPING_INCONSISTENT)
		return 0;
	return query_in_range(x, steps);
}

static void copy_text(char *text, int bytes, const char *src)
{
	if (text == nullptr || bytes <= 0)
		return;
	// snprintf cuts a long text to fit and still ends it with a zero.
	snprintf(text, (size_t)bytes, "%s", src);
}

int zelo_property::get_valuetext(const double *value, int, char *text, int bytes) const
{
	if (texts_ == nullptr)
		return (int)0x8000082D;
	/* A text that cannot be written is no answer. */
	if (value == nullptr || text == nullptr || bytes < 1)
		return (int)0x80000808;
	// Checked before the lookup, so an unsupported value gets no text even if the table has a row
	// for it.
	if (!is_support(*value))
		return (int)0x80000821;
	if (texts_ == PVT_LONGMODE) {
		char buf[32];
		snprintf(buf, sizeof buf, "%ld", (long)*value);
		copy_text(text, bytes, buf);
		return 1;
	}
	const char *t = pvt_text_of(texts_, *value);
	if (t == nullptr)
		return (int)0x80000821;
	copy_text(text, bytes, t);
	return 1;
}

int zelo_property::get_propertyvalue_fromtext(double &value, const char *text) const
{
	// PVT_LONGMODE is only a marker and must not be walked as a table.
	if (texts_ == nullptr || texts_ == PVT_LONGMODE || text == nullptr)
		return 0;
	// The table ends with a row whose text is null. Case is ignored, the first match wins, and
	// value is untouched when nothing matches.
	for (const PVT *row = texts_; row->text != nullptr; row++) {
		if (strcasecmp(row->text, text) == 0) {
			value = row->value;
			return 1;
		}
	}
	return 0;
}

void zelo_property::set_valuedefault(double v)
{
	if (is_locked())
		return;
	default_ = v;
	attribute_ |= ZPROP_ATTR_HASDEFAULT;
}

double zelo_property::get_valuedefault() const
{
	return default_;
}

// Clearing the attribute matters as much as the value: support_mode and support_modearray pick a
// new default only while it is off.
void zelo_property::reset_valuedefault()
{
	default_ = 0;
	attribute_ &= ~ZPROP_ATTR_HASDEFAULT;
}

void zelo_property::set_userset_lastvalue(double v, int force)
{
	if (is_locked() && !force)
		return;
	userset_lastvalue_ = v;
}

void zelo_property::set_multiprop_index(int index)
{
	multiprop_index_ = index;
	flags_ |= FLAG_MULTIPROP_INDEX;
}

void zelo_property::set_multiprop_viewinfo(int info, int dependent)
{
	viewinfo_ = info;
	flags_ |= FLAG_VIEWINFO;
	// Only ever sets the bit: a later call with dependent 0 does not take it away.
	if (dependent)
		attribute_ |= ZPROP_ATTR_HASVIEW;
}

void zelo_property::set_multiprop_viewindependent(int on)
{
	if (on)
		flags_ |= FLAG_VIEWINDEPENDENT;
	else
		flags_ &= ~FLAG_VIEWINDEPENDENT;
}

int zelo_property::is_multiprop_viewindependent() const
{
	return (flags_ & FLAG_VIEWINDEPENDENT) != 0;
}

// Grows the array by one for each id, keeping the order of the calls and any repeats. The old
// array is freed only after it was copied.
static void append_id(int *&list, int &count, int id)
{
	int *n = new int[count + 1];
	if (count > 0)
		memcpy(n, list, sizeof(int) * count);
	n[count++] = id;
	delete[] list;
	list = n;
}

void zelo_property::add_alternative(int id)
{
	append_id(alternatives_, alternativecount_, id);
}

void zelo_property::add_influence(int id)
{
	append_id(influences_, influencecount_, id);
}

int zelo_property::get_alternative(int i) const
{
	return i >= 0 && i < alternativecount_ ? alternatives_[i] : -1;
}

int zelo_property::get_influence(int i) const
{
	return i >= 0 && i < influencecount_ ? influences_[i] : -1;
}

// Takes the snapshot that is_value_updated and is_snapshot_current compare with. Call it once the
// present state has been dealt with, as later changes are measured from here.
void zelo_property::reset_value_updated()
{
	snap_.attribute = attribute_;
	snap_.attribute2 = attribute2_;
	snap_.value = value_;
	snap_.min = min_;
	snap_.max = max_;
	snap_.step = step_;
	snap_.def = default_;
	snap_.ratioflag = (attribute_ & ZPROP_ATTR_HASRATIO) ? 1 : 0;
	// The channel array is made anew only when the count changed, so the memcpy below always fits
	// the buffer. The list is replaced each time.
	if (snap_.channelcount != channelcount_) {
		delete[] snap_.chvalues;
		snap_.chvalues = channelcount_ > 1 ? new double[channelcount_ + 1] : nullptr;
		snap_.channelcount = channelcount_;
	}
	if (snap_.chvalues != nullptr)
		memcpy(snap_.chvalues, chvalues_, sizeof(double) * (channelcount_ + 1));
	delete[] snap_.list;
	snap_.list = dup_array(list_, listcount_);
	snap_.listcount = listcount_;
}

namespace {

// Bit for bit, so that a NaN equals itself and 0 differs from -0.
bool same_doubles(const double *a, const double *b, int n)
{
	return n <= 0 || memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

} // namespace

// The strict comparison: any stored bit that differs counts, even one that is_value_updated passes
// over. Counts are compared before the arrays, or memcmp could read past the shorter one.
int zelo_property::is_snapshot_current() const
{
	const double now[5] = { value_, min_, max_, step_, default_ };
	const double then[5] = { snap_.value, snap_.min, snap_.max, snap_.step, snap_.def };
	if (snap_.attribute != attribute_ || snap_.attribute2 != attribute2_ || !same_doubles(now, then, 5))
		return 0;
	if (snap_.ratioflag != ((attribute_ & ZPROP_ATTR_HASRATIO) ? 1 : 0))
		return 0;
	if (snap_.channelcount != channelcount_)
		return 0;
	if (snap_.chvalues != nullptr && !same_doubles(snap_.chvalues, chvalues_, channelcount_ + 1))
		return 0;
	if (snap_.listcount != listcount_)
		return 0;
	return listcount_ <= 0 || memcmp(snap_.list, list_, sizeof(int) * (size_t)listcount_) == 0;
}

int zelo_property::is_value_updated() const
{
	if (min_ != snap_.min || max_ != snap_.max || step_ != snap_.step || default_ != snap_.def)
		return 1;
	if (channelcount_ != snap_.channelcount)
		return 1;
	uint32_t diff = attribute_ ^ snap_.attribute;
	// Only these attribute bits count as an update by themselves; changes in others are passed
	// over.
	if (diff & 0xC04B3000u)
		return 1;
	// For a property with a multi-property index, bit 0x8000 counts when it is the only one of the
	// masked bits to change.
	if ((flags_ & FLAG_MULTIPROP_INDEX) && (diff & 0x3AB0CC0Fu) == 0x8000u)
		return 1;
	auto live = [](uint32_t a, uint32_t a2) {
		return (a & ZPROP_ATTR_EFFECTIVE) && !(a2 & ZPROP_ATTR2_INHIBIT);
	};
	// Effective and not inhibited are judged together: going from effective but inhibited to not
	// effective is no update, as the property was out of use both times.
	if (live(attribute_, attribute2_) != live(snap_.attribute, snap_.attribute2))
		return 1;
	if (listcount_ != snap_.listcount)
		return 1;
	for (int i = 0; i < listcount_; i++) {
		if (list_[i] != snap_.list[i])
			return 1;
	}
	// With independent channels each channel's own property is asked in turn. channelprops_ counts
	// from 0, unlike the channel value arrays, which count from 1.
	if (channels_independent()) {
		if (value_ != snap_.value)
			return 1;
		if (channelprops_ != nullptr) {
			for (int i = 0; i < channelcount_; i++) {
				if (channelprops_[i] != nullptr && channelprops_[i]->is_value_updated())
					return 1;
			}
		}
		return 0;
	}
	// Compares what a reader would see: under a maximum of 40, going from 50 to 60 reads as 40
	// both times and is no update.
	if (clip(value_) != clip(snap_.value))
		return 1;
	for (int i = 1; i <= channelcount_ && channelcount_ > 1; i++) {
		if (clip(chvalues_[i]) != clip(snap_.chvalues[i]))
			return 1;
	}
	return 0;
}

namespace {

/* Writes only a field that differs (bit for bit): a view refreshes its
 * copies of the image information while a capture's threads read them, and a
 * refresh that brings the same attributes must leave them untouched. */
template <typename T>
void assign_changed(T &dst, const T &src)
{
	if (memcmp(&dst, &src, sizeof(T)) != 0)
		dst = src;
}

/* The same for an array of `count` entries (none when count <= 0), which is
 * made anew only when its entries differ; true when it was. */
template <typename T>
bool assign_changed_array(T *&dst, int dstcount, const T *src, int count)
{
	// For no entries the arrays agree only if dst is null already, so a leftover array is still
	// freed.
	const bool same = count <= 0 ? dst == nullptr
				     : (dst != nullptr && src != nullptr && dstcount == count &&
					memcmp(dst, src, sizeof(T) * (size_t)count) == 0);
	if (same)
		return false;
	T *copy = dup_array(src, count);
	delete[] dst;
	dst = copy;
	return true;
}

} // namespace

// Brings over the description of src but not its snapshot, alternatives or influences. withvalue
// decides only about the common value: the channel values are copied either way.
void zelo_property::copy_attributes(const zelo_property *src, int withvalue)
{
	if (src == nullptr || src == this)
		return;
	assign_changed(attribute_, src->attribute_);
	assign_changed(attribute2_, src->attribute2_);
	assign_changed(min_, src->min_);
	assign_changed(max_, src->max_);
	assign_changed(step_, src->step_);
	assign_changed(default_, src->default_);
	if (src->ownname_ != nullptr) {
		// The own name is replaced only when its text differs, so name_ keeps pointing at the same
		// memory after a refresh with an equal name.
		if (ownname_ == nullptr || strcmp(ownname_, src->ownname_) != 0) {
			char *n = dup_array(src->ownname_, (int)strlen(src->ownname_) + 1);
			delete[] ownname_;
			ownname_ = n;
		}
		assign_changed(name_, (const char *)ownname_);
	} else {
		assign_changed(name_, src->name_);
	}
	assign_changed(arraycount_, src->arraycount_);
	assign_changed(arraybase_, src->arraybase_);
	assign_changed(arraystep_, src->arraystep_);
	const int channels = src->channelcount_ > 1 ? src->channelcount_ + 1 : 0;
	// Entries held now, worked out before channelcount_ is overwritten below.
	const int held = channelcount_ > 1 ? channelcount_ + 1 : 0;
	assign_changed_array(chvalues_, held, src->chvalues_, src->chvalues_ != nullptr ? channels : 0);
	assign_changed_array(chratios_, held, src->chratios_, src->chratios_ != nullptr ? channels : 0);
	assign_changed(channelcount_, src->channelcount_);
	assign_changed(userset_lastvalue_, src->userset_lastvalue_);
	assign_changed(multiprop_index_, src->multiprop_index_);
	assign_changed(viewinfo_, src->viewinfo_);
	assign_changed(flags_, src->flags_);
	// listcount_ still has to be the old count here, so it is assigned afterwards. A new array has
	// room for just its entries, so the capacity follows only when the array was replaced.
	if (assign_changed_array(list_, listcount_, src->list_, src->list_ != nullptr ? src->listcount_ : 0))
		listcapacity_ = src->listcount_;
	assign_changed(listcount_, src->listcount_);
	if (withvalue)
		assign_changed(value_, src->value_);
}

// The range becomes the part both share: 0 to 100 with 10 to 200 gives 10 to 100. Step, value,
// default and channel values take the larger of the two.
void zelo_property::set_maximum_attributes(const zelo_property *src)
{
	if (src == nullptr || src == this)
		return;
	min_ = src->min_ > min_ ? src->min_ : min_;
	max_ = src->max_ < max_ ? src->max_ : max_;
	step_ = src->step_ > step_ ? src->step_ : step_;
	value_ = src->value_ > value_ ? src->value_ : value_;
	default_ = src->default_ > default_ ? src->default_ : default_;
	int mine = channelcount_ > 1 ? channelcount_ : 0;
	int theirs = src->channelcount_ > 1 ? src->channelcount_ : 0;
	// Keeps the own channels, so the loop can compare them with those of src and fill the new ones
	// directly.
	if (theirs > mine)
		support_channel(theirs);
	for (int i = 1; i <= theirs; i++) {
		if (i <= mine)
			chvalues_[i] = src->chvalues_[i] > chvalues_[i] ? src->chvalues_[i] : chvalues_[i];
		else
			chvalues_[i] = src->chvalues_[i];
	}
}

void zelo_property::union_attributes(const zelo_property *src, int flag)
{
	if (src == nullptr || src == this)
		return;
	// A property that has no range yet, or can be neither read nor written, has nothing worth
	// keeping and takes everything from src, value included.
	bool norange = min_ == 0 && max_ == 0 && step_ == 0;
	bool noaccess = !(attribute_ & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
	if (norange || noaccess) {
		copy_attributes(src, 1);
		return;
	}
	// Otherwise the own range, step and default stay. The attributes follow src only when flag is
	// set.
	if (flag)
		attribute_ = src->attribute_ | ZPROP_ATTR_HASVIEW;
	value_ = src->value_;
	attribute2_ = src->attribute2_;
	int mine = channelcount_ > 1 ? channelcount_ : 0;
	int theirs = src->channelcount_ > 1 ? src->channelcount_ : 0;
	// Only channels this property lacked come from src, with their ratios. Its own channels keep
	// both.
	if (theirs > mine) {
		support_channel(theirs);
		for (int i = mine + 1; i <= theirs; i++) {
			chvalues_[i] = src->chvalues_[i];
			chratios_[i] = src->chratios_[i];
		}
	}
}

// Applies only the groups whose mask bit is set in settings, and returns 1 if that changed
// anything.
int zelo_property::update_settings(propertysettings &settings)
{
	int changed = 0;
	int mask = settings.get_mask();
	if (mask & propertysettings::MASK_ATTRIBUTE) {
		uint32_t sa = settings.get_attribute();
		// The type is left out of both the comparison and the copy, so settings cannot change it.
		if ((sa ^ attribute_) & ~ZPROP_TYPE_MASK) {
			attribute_ = (sa & ~ZPROP_TYPE_MASK) | (attribute_ & ZPROP_TYPE_MASK);
			changed = 1;
		}
	}
	if (mask & propertysettings::MASK_RANGE) {
		if (settings.get_valuemin() != min_ || settings.get_valuemax() != max_ ||
		    settings.get_valuestep() != step_) {
			min_ = settings.get_valuemin();
			max_ = settings.get_valuemax();
			step_ = settings.get_valuestep();
			changed = 1;
		}
	}
	if (mask & propertysettings::MASK_DEFAULT) {
		if (settings.get_valuedefault() != default_) {
			default_ = settings.get_valuedefault();
			changed = 1;
		}
	}
	return changed;
}

// ---------------------------------------------------------------------------

zelo_property_w_valuetable::zelo_property_w_valuetable()
	: table_(nullptr), tablecount_(0), tablecapacity_(0), snaptable_(nullptr), snaptablecount_(0)
{
}

zelo_property_w_valuetable::~zelo_property_w_valuetable()
{
	delete[] table_;
	delete[] snaptable_;
}

// Merges into the table, keeping it ascending and without repeats, as the insert position in
// query_value needs. Earlier entries stay.
void zelo_property_w_valuetable::support_table(const double *values, int n)
{
	if (values == nullptr)
		return;
	for (int k = 0; k < n; k++) {
		double v = values[k];
		int pos = 0;
		while (pos < tablecount_ && table_[pos] < v)
			pos++;
		if (pos < tablecount_ && table_[pos] == v)
			continue;
		if (tablecount_ == tablecapacity_) {
			int cap = tablecapacity_ + 8;
			double *t = new double[cap];
			if (tablecount_ > 0)
				memcpy(t, table_, sizeof(double) * tablecount_);
			delete[] table_;
			table_ = t;
			tablecapacity_ = cap;
		}
		memmove(table_ + pos + 1, table_ + pos, sizeof(double) * (tablecount_ - pos));
		table_[pos] = v;
		tablecount_++;
	}
	// Tells the base that range and step do not describe the values, so rounded_up asks
	// query_value for a real property instead of using the grid.
	attribute_ |= ZPROP_ATTR_STEPPING_INCONSISTENT;
}

int zelo_property_w_valuetable::is_support(double x) const
{
	if (isnan(x))
		return 0;
	if (attribute_ & ZPROP_ATTR_AUTOROUNDING)
		return 1;
	// Exact comparison without tolerance: the value has to be the very double in the table.
	for (int i = 0; i < tablecount_; i++) {
		if (table_[i] == x)
			return 1;
	}
	return 0;
}

int zelo_property_w_valuetable::query_value(double &x, int steps) const
{
	if (isnan(x))
		return 0;
	// An empty table, as after reset_support, falls back to the list or range of the base.
	if (tablecount_ <= 0)
		return zelo_property::query_value(x, steps);
	int p = -1;
	for (int i = 0; i < tablecount_; i++) {
		if (table_[i] == x) {
			p = i;
			break;
		}
	}
	int target;
	if (p >= 0) {
		target = p + steps;
	} else {
		if (steps == 0)
			return 0;
		int ins = 0;
		while (ins < tablecount_ && table_[ins] <= x)
			ins++;
		// In {0.5, 1, 2}, 1.2 has insert position 2, so +1 gives index 2, the 2, and -1 gives
		// index 1, the 1.
		target = steps > 0 ? ins + steps - 1 : ins + steps;
	}
	if (target < 0 || target >= tablecount_)
		return 0;
	x = table_[target];
	return 1;
}

void zelo_property_w_valuetable::reset_support()
{
	zelo_property::reset_support();
	// The buffer and its capacity are kept, and the next support_table fills it again.
	tablecount_ = 0;
}

void zelo_property_w_valuetable::reset_value_updated()
{
	zelo_property::reset_value_updated();
	// The table has its own snapshot beside the base's, and both are taken in this one call, so
	// the two tests below compare states of the same moment.
	delete[] snaptable_;
	snaptable_ = dup_array(table_, tablecount_);
	snaptablecount_ = tablecount_;
}

int zelo_property_w_valuetable::is_snapshot_current() const
{
	if (snaptablecount_ != tablecount_)
		return 0;
	if (tablecount_ > 0 && memcmp(snaptable_, table_, sizeof(double) * (size_t)tablecount_) != 0)
		return 0;
	return zelo_property::is_snapshot_current();
}

int zelo_property_w_valuetable::is_value_updated() const
{
	if (tablecount_ != snaptablecount_)
		return 1;
	for (int i = 0; i < tablecount_; i++) {
		if (table_[i] != snaptable_[i])
			return 1;
	}
	return zelo_property::is_value_updated();
}

// The caller owns the result and deletes it. Null comes back when there is no source or no value
// to put in the table.
zelo_property_w_valuetable *new_zelo_property_w_valuetable(const zelo_property *src, const double *values,
							  int count)
{
	if (src == nullptr || values == nullptr || count <= 0)
		return nullptr;
	zelo_property_w_valuetable *p = new zelo_property_w_valuetable();
	// The cast picks the base's assignment, which makes deep copies of the arrays and own name of
	// src. The table is added after it, since the assignment overwrites the attribute that
	// support_table sets.
	static_cast<zelo_property &>(*p) = *src;
	p->support_table(values, count);
	return p;
}

// ---------------------------------------------------------------------------

propertysettings::propertysettings() : mask_(0)
{
}

propertysettings::~propertysettings() = default;

// The setters here store through the base and note the group in mask_, which is how
// update_settings knows what was meant to be set. The base adds the bits 0x3200 to the word, so
// these are handed on as well.
void propertysettings::set_attribute(int a)
{
	zelo_property::set_attribute(a);
	mask_ |= MASK_ATTRIBUTE;
}

void propertysettings::set_valuedefault(double v)
{
	zelo_property::set_valuedefault(v);
	mask_ |= MASK_DEFAULT;
}

void propertysettings::support_range(double min, double max, double step)
{
	zelo_property::support_range(min, max, step);
	mask_ |= MASK_RANGE;
}
