// Stands in for an area of the kit that has no source file yet.
