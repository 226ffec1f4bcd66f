// Ordered list of the waiters registered on one event.
#pragma once

class waitobj;

class waitobjque
{
public:
	waitobjque();
	~waitobjque();

	waitobjque(const waitobjque &) = delete;
	waitobjque &operator=(const waitobjque &) = delete;

	int regist(waitobj *w);
	int unregist(waitobj *w);
	int is_registed(const waitobj *w) const;
	waitobj *first() const;
	int count() const { return m_count; }
	waitobj *at(int i) const { return m_list[i]; }

private:
	waitobj **m_list;
	int m_capacity;
	int m_count;
};
