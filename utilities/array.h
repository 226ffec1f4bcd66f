// Sorted set of values without duplicates; the base of the property model's
// mode lists.
#pragma once

#include <stdlib.h>
#include <string.h>

template <typename T>
class array
{
public:
	array() : m_values(nullptr), m_count(0), m_capacity(0) {}
	~array() { ::free(m_values); }

	array(const array &o) : m_values(nullptr), m_count(0), m_capacity(0) { assign(o); }
	array &operator=(const array &o)
	{
		if (this != &o)
			assign(o);
		return *this;
	}

	// Inserts v at its place in ascending order; 1 when added, 0 when it was
	// present or memory ran out.
	int append(T v)
	{
		// Values given in ascending order (a range's steps) go to the end
		// without a walk over those before.
		int i = m_count > 0 && m_values[m_count - 1] < v ? m_count : 0;
		while (i < m_count && m_values[i] < v)
			i++;
		if (i < m_count && m_values[i] == v)
			return 0;
		if (m_count == m_capacity) {
			T *grown = static_cast<T *>(::realloc(m_values, sizeof(T) * (m_capacity + 8)));
			if (!grown)
				return 0;
			m_values = grown;
			m_capacity += 8;
		}
		memmove(m_values + i + 1, m_values + i, sizeof(T) * (m_count - i));
		m_values[i] = v;
		m_count++;
		return 1;
	}

	// Room for n values at once, for a list of known length (a full array
	// grows by 8 places otherwise); 0 when memory ran out.
	int reserve(int n)
	{
		if (n <= m_capacity)
			return 1;
		T *grown = static_cast<T *>(::realloc(m_values, sizeof(T) * (size_t)n));
		if (!grown)
			return 0;
		m_values = grown;
		m_capacity = n;
		return 1;
	}
	void clear() { m_count = 0; }
	int count() const { return m_count; }
	int capacity() const { return m_capacity; }
	T operator[](int i) const { return m_values[i]; }
	const T *values() const { return m_values; }
	int contains(T v) const
	{
		for (int i = 0; i < m_count; i++)
			if (m_values[i] == v)
				return 1;
		return 0;
	}

private:
	void assign(const array &o)
	{
		::free(m_values);
		m_values = nullptr;
		m_count = m_capacity = 0;
		if (o.m_count == 0)
			return;
		m_values = static_cast<T *>(::malloc(sizeof(T) * o.m_capacity));
		if (!m_values)
			return;
		memcpy(m_values, o.m_values, sizeof(T) * o.m_count);
		m_count = o.m_count;
		m_capacity = o.m_capacity;
	}

	T *m_values;
	int m_count;
	int m_capacity;
};

// The ascending list of int32 values of supported-value lists.
typedef array<int> array_long;
