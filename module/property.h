// The property model: one zelo_property per camera property of a view. The
// camera family code declares what the camera supports (range and step, a
// list of modes or integers, a default, channels); the property accepts,
// rounds, steps and clips values, tests and enumerates supported values,
// keeps per-channel values and ratios, gives value texts, and keeps a
// snapshot so that a view can tell whether anything changed.
#pragma once

#include <stdint.h>

#include "array.h"
#include "valuetable.h"

// The mode lists that views hand to support_modearray.
typedef array<int> array_long;

class propertysettings;

// Attribute word.
enum : uint32_t {
	ZPROP_TYPE_MASK = 0x0000000F,
	ZPROP_TYPE_MODE = 0x00000001,
	ZPROP_TYPE_LONG = 0x00000002,
	ZPROP_TYPE_REAL = 0x00000003,
	ZPROP_ATTR_HASRANGE = 0x80000000,
	ZPROP_ATTR_HASSTEP = 0x40000000,
	ZPROP_ATTR_HASDEFAULT = 0x20000000,
	ZPROP_ATTR_HASVALUETEXT = 0x10000000,
	ZPROP_ATTR_HASCHANNEL = 0x08000000,
	ZPROP_ATTR_AUTOROUNDING = 0x00800000,
	ZPROP_ATTR_STEPPING_INCONSISTENT = 0x00400000,
	ZPROP_ATTR_DATASTREAM = 0x00200000,
	ZPROP_ATTR_HASRATIO = 0x00100000,
	ZPROP_ATTR_WRITABLE = 0x00020000,
	ZPROP_ATTR_READABLE = 0x00010000,
	ZPROP_ATTR_HASVIEW = 0x00008000,
	ZPROP_ATTR_ACCESSREADY = 0x00002000,
	ZPROP_ATTR_ACCESSBUSY = 0x00001000,
	ZPROP_ATTR_EFFECTIVE = 0x00000200,
};

// Attribute word 2.
enum : uint32_t {
	ZPROP_ATTR2_INHIBIT = 0x80000000,
	ZPROP_ATTR2_RESENDCOMMAND = 0x20000000,
	ZPROP_ATTR2_SINGLEPRECISION = 0x02000000,
	ZPROP_ATTR2_NOTCLIPPED = 0x01000000,
	ZPROP_ATTR2_STEPFROMZERO = 0x00800000,
	ZPROP_ATTR2_INVISIBLE = 0x00200000,
	ZPROP_ATTR2_LOCKED = 0x00080000,
	ZPROP_ATTR2_CHANNELINDEPENDENT = 0x00040000,
};

class zelo_property
{
public:
	zelo_property();
	zelo_property(const zelo_property &src);
	virtual ~zelo_property();
	virtual zelo_property &operator=(const zelo_property &src);

	// Fills the 88-byte public attribute record (ZELOPROP_ATTR) from offset
	// 16 on; the caller's size word and property id are left alone. 1.
	virtual int get_propertyattr(void *attr) const;
	virtual int is_value_updated() const;
	virtual void reset_value_updated();
	// Whether reset_value_updated would leave the snapshot as it is.
	virtual int is_snapshot_current() const;
	virtual void set_attribute(int a);
	virtual void set_attribute2(int add, int remove);
	virtual void set_attribute_readylocked();
	virtual void set_attribute_busylocked();
	virtual void add_attribute(int a);
	virtual void remove_attribute(int a);
	virtual void support_channel(int n);
	virtual void set_effective(int on);
	virtual void set_inhibit(int on);
	virtual double get_actualvalue() const;
	virtual double get_value(int channel = 0) const;
	virtual double get_ratio(int channel) const;
	virtual void set_value(double x, int channel = 0, int reserved = 0);
	virtual void set_ratio(double r, int channel, int force = 0);
	virtual int is_support(double x) const;
	virtual int query_value(double &x, int steps) const;
	// is_support, and a supported value moved onto what it was taken for: a
	// list property's entry, an integer step (values within the tolerance
	// of one pass the test). 1 with x moved, or 0 with x as it was.
	int match_support(double &x) const;
	// What a write of x leaves a property whose attribute says values are
	// moved (ZPROP_ATTR_AUTOROUNDING) reading: x held within the range and
	// rounded up onto the step as set_value stores it.
	double moved_value(double x) const;
	// ZELOERR: 1 with the text copied (cut to `bytes`, always terminated).
	virtual int get_valuetext(const double *value, int reserved, char *text, int bytes) const;
	virtual void set_valuedefault(double v);
	virtual double get_valuedefault() const;
	virtual void reset_valuedefault();
	virtual void reset_support();
	virtual void support_long(int v);
	virtual void support_longrange(int min, int max, int step);
	virtual void support_mode(int v);
	virtual void support_modearray(const int *modes, int count);
	virtual void support_range(double min, double max);
	virtual void support_range(double min, double max, double step);
	virtual void set_valuestep(double step);

	void support_modearray(const array_long &modes) { support_modearray(modes.values(), modes.count()); }

	void initialize(const char *name, int group, int id, int apiversion, int attribute, int unit,
			const PVT *texts);
	void initialize_arrayinfo(int count, int base, int step);
	void remove_arrayproperty_attributes();
	void set_invisible(int on);
	void set_resendcommand();
	void set_value_notclipped();
	void change_valuetype(int t);
	void set_valuemin(double v);
	int get_propertyvalue_fromtext(double &value, const char *text) const;
	void set_userset_lastvalue(double v, int force = 0);
	double get_userset_lastvalue() const { return userset_lastvalue_; }
	void set_multiprop_index(int index);
	void set_multiprop_viewinfo(int info, int dependent);
	void set_multiprop_viewindependent(int on);
	// The views of a two-view copy hold different values.
	int is_multiprop_viewindependent() const;
	int is_channel_supported() const { return channelcount_ > 1; }
	int get_maxchannel() const { return channelcount_ > 1 ? channelcount_ : 0; }
	void copy_attributes(const zelo_property *src, int withvalue);
	void set_maximum_attributes(const zelo_property *src);
	void union_attributes(const zelo_property *src, int flag);
	int update_settings(propertysettings &settings);

	// Alternatives and influences: property ids the views relate to this one.
	void add_alternative(int id);
	void add_influence(int id);
	int get_alternative(int i) const;
	int get_influence(int i) const;
	// Element properties of independent channels (borrowed).
	void set_channelproperties(zelo_property **elements) { channelprops_ = elements; }

	int get_id() const { return id_; }
	int get_group() const { return group_; }
	int get_unit() const { return unit_; }
	const char *get_name() const { return name_; }
	const PVT *get_valuetexts() const { return texts_; }
	uint32_t get_attribute() const { return attribute_; }
	uint32_t get_attribute2() const { return attribute2_; }
	double get_valuemin() const { return min_; }
	double get_valuemax() const { return max_; }
	double get_valuestep() const { return step_; }
	int get_apiversion() const { return apiversion_; }
	int get_arraycount() const { return arraycount_; }
	int get_arraybase() const { return arraybase_; }
	int get_arraystep() const { return arraystep_; }
	int get_multiprop_index() const { return multiprop_index_; }
	int get_multiprop_viewinfo() const { return viewinfo_; }
	int is_locked() const { return (attribute2_ & ZPROP_ATTR2_LOCKED) != 0; }
	int get_supportcount() const { return listcount_; }
	const int *get_supportlist() const { return list_; }

protected:
	int value_type() const { return attribute_ & ZPROP_TYPE_MASK; }
	int insert_list(int v);
	void recompute_from_list(int aslong);
	double clip(double x) const;
	double rounded_up(double x) const;
	int channels_independent() const { return (attribute2_ & ZPROP_ATTR2_CHANNELINDEPENDENT) != 0; }
	int query_in_list(double &x, int n) const;
	// The base rule of is_support; `entry` (when given) receives the value
	// the test took x for.
	int support_test(double x, double *entry) const;
	int query_in_range(double &x, int n) const;
	void free_arrays();
	void copy_from(const zelo_property &src);

	const PVT *texts_;
	int group_;
	int id_;
	int unit_;
	const char *name_;
	int arraycount_;
	int arraybase_;
	int arraystep_;
	uint32_t attribute_;
	uint32_t attribute2_;
	double value_;
	double min_;
	double max_;
	double step_;
	double default_;
	uint8_t flags_;
	int channelcount_;
	double *chvalues_; // indexed 1..count (slot 0 unused)
	double *chratios_;
	double userset_lastvalue_;
	int multiprop_index_;
	int viewinfo_;
	int *list_;
	int listcount_;
	int listcapacity_;

	struct snapshot {
		uint32_t attribute;
		uint32_t attribute2;
		double value, min, max, step, def;
		int channelcount;
		double *chvalues;
		uint8_t ratioflag;
		int *list;
		int listcount;
	} snap_;

	int *alternatives_;
	int alternativecount_;
	int *influences_;
	int influencecount_;
	zelo_property **channelprops_;
	int apiversion_;
	char *ownname_; // the name cut at its element part, when cut
};

// A property whose supported values are an explicit table of reals.
class zelo_property_w_valuetable : public zelo_property
{
public:
	zelo_property_w_valuetable();
	~zelo_property_w_valuetable() override;

	int is_value_updated() const override;
	void reset_value_updated() override;
	int is_snapshot_current() const override;
	int is_support(double x) const override;
	int query_value(double &x, int steps) const override;
	void reset_support() override;

	void support_table(const double *values, int n);
	int get_tablecount() const { return tablecount_; }
	const double *get_table() const { return table_; }

private:
	zelo_property_w_valuetable(const zelo_property_w_valuetable &) = delete;
	zelo_property_w_valuetable &operator=(const zelo_property_w_valuetable &) = delete;

	double *table_;
	int tablecount_;
	int tablecapacity_;
	double *snaptable_;
	int snaptablecount_;
};

// Null when src or values is null or count is not positive; otherwise a new
// table property with src's definition, attributes and snapshot.
zelo_property_w_valuetable *new_zelo_property_w_valuetable(const zelo_property *src, const double *values,
							  int count);

// A set of overrides applied to a property (update_settings).
class propertysettings : public zelo_property
{
public:
	enum { MASK_ATTRIBUTE = 1, MASK_RANGE = 2, MASK_DEFAULT = 4 };

	propertysettings();
	~propertysettings() override;

	void set_attribute(int a) override;
	void set_valuedefault(double v) override;
	using zelo_property::support_range;
	void support_range(double min, double max, double step) override;

	int get_mask() const { return mask_; }

private:
	int mask_;
};
