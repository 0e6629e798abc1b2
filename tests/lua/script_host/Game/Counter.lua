counterLoads = (counterLoads or 0) + 1
return { loads = counterLoads }
